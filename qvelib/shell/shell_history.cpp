// The shell's numbered history list: recording of prepared lines, recall
// marks ('!' and '^') in new lines, the history file, and the replay reader
// through which loops run their bodies from the recorded lines.
#include "shellint.h"

#include "qveenv.h"

#include <plat/text.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

// Keeps recent lines in a ring of heap-allocated strings and numbers them upward from 1.
// Shell_Add_History stores at cursor and moves cursor and next_number on together; slot_of turns a
// number back into a slot by its distance from next_number, and listing, recall and replay go
// through it. Shell_History_Subst edits a new line in place, putting recalled text where a mark
// stood, or reading or writing the list as a file. Shell_Make_History must have set a capacity
// first, because with capacity 0 nothing is recorded.
SHELL_HISTORY Shell_History = {nullptr, 0, 0, 1, -1, 1};

namespace {
// The slot of line `number`, or null when that line is not kept.
char** slot_of(int number)
{
    int64_t distance = int64_t(Shell_History.next_number) - number;
    if (distance < 1 || distance > Shell_History.capacity) return nullptr;
    int index = Shell_History.cursor - int(distance);
    if (index < 0) index += Shell_History.capacity;
    return &Shell_History.slots[index];
}

bool ends_word(char c)
{
    return c == 0 || c == ' ' || c == ';' || c == '|';
}

void report_file(const char* name, int err)
{
    // Earlier output goes out first, so the message follows it when both streams share one place.
    std::fflush(stdout);
    Shell_Printf(stderr, "%s: %s\n", name, std::strerror(err));
    std::fflush(stderr);
}

// The file name after a '<' or '>' mark: after blanks, up to the end of the
// line; the default history file when none is given.
std::string file_after(const char* text)
{
    while (*text == ' ') ++text;
    std::string name = text;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name.empty() ? std::string("/histlist") : name;
}

// The list holds what was typed, perhaps secrets: it is written for the
// owner only, and never through a symbolic link planted under its name.
void write_history_file(const std::string& name)
{
    std::string native = Shell_Native(name.c_str());
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        report_file(name.c_str(), errno);
        return;
    }
    // On success the stream owns fd and fclose closes both; on failure fd must be closed here.
    FILE* f = ::fdopen(fd, "w");
    if (!f) {
        // Saved at once, because close may change errno.
        int err = errno;
        ::close(fd);
        report_file(name.c_str(), err);
        return;
    }
    Shell_List_History(f);
    // Buffered text may be written only now, so a full disk can first show here.
    if (std::fclose(f) != 0) report_file(name.c_str(), errno);
}
} // namespace

// Sets the size of the list; 0 takes it from the shell variable "history", then from HISTORY, then
// 100. A negative size becomes 0 and turns recording off. A new size throws the kept lines away
// and numbers from 1 again, while the present size leaves the list alone.
void Shell_Make_History(int count)
{
    if (count == 0) {
        const char* v = Shell_Lookup("history", false);
        if (v) {
            count = Shell_Atoi(v);
        } else {
            const char* h = QVEGetEnv("HISTORY");
            count = h ? Shell_Atoi(h) : 100;
        }
    }
    if (count < 0) count = 0;
    if (count != Shell_History.capacity) {
        for (int i = 0; i < Shell_History.capacity; ++i) std::free(Shell_History.slots[i]);
        std::free(Shell_History.slots);
        Shell_History.slots = nullptr;
        Shell_History.capacity = 0;
        Shell_History.cursor = 0;
        Shell_History.next_number = 1;
        if (count > 0) {
            Shell_History.slots = static_cast<char**>(std::calloc(size_t(count), sizeof(char*)));
            // The capacity is set only once the slots exist, so a failed allocation leaves an
            // empty list and no function indexes a null array.
            if (Shell_History.slots)
                Shell_History.capacity = count;
            else
                Shell_Message("Not enough memory to create history list\n");
        }
    }
    Shell_Set_Var("history", std::to_string(count).c_str());
}

void Shell_Add_History(const char* line)
{
    if (!line || !*line || Shell_History.capacity <= 0) return;
    // Copied before the old entry is freed, so a failed copy leaves the list as it was.
    char* copy = Shell_Strdup(line);
    if (!copy) {
        Shell_Message("Not enough memory to update history list.\n");
        return;
    }
    char*& slot = Shell_History.slots[Shell_History.cursor];
    std::free(slot);
    slot = copy;
    ++Shell_History.next_number;
    if (++Shell_History.cursor >= Shell_History.capacity) Shell_History.cursor = 0;
}

const char* Shell_Get_History(const char* text, int number)
{
    if (number != 0) {
        // In 64 bits: a number near the int limits must not wrap into the list.
        int64_t wanted = number > 0 ? int64_t(number) : int64_t(Shell_History.next_number) + number;
        int64_t distance = Shell_History.next_number - wanted;
        if (distance < 1 || distance > Shell_History.capacity) {
            Shell_Message("!%d not in history list\n", number);
            return nullptr;
        }
        char** slot = slot_of(int(wanted));
        return slot ? *slot : nullptr;
    }
    size_t len = 0;
    while (!ends_word(text[len])) ++len;
    // Newest first, so the latest line with this prefix wins; an empty word matches the newest
    // line.
    for (int k = Shell_History.next_number - 1; k >= 1; --k) {
        char** slot = slot_of(k);
        if (!slot) break;
        if (*slot && std::strncmp(*slot, text, len) == 0) return *slot;
    }
    Shell_Message("!%.*s not in history list\n", int(len), text);
    return nullptr;
}

void Shell_List_History(FILE* stream)
{
    int first = Shell_History.next_number - Shell_History.capacity;
    if (first < 1) first = 1;
    for (int k = first; k < Shell_History.next_number; ++k) {
        char** slot = slot_of(k);
        if (slot && *slot) Shell_Printf(stream, "%3d: %s\n", k, *slot);
    }
    std::fflush(stream);
}

void Shell_Load_History(const char* text)
{
    std::string name = file_after(text);
    std::string native = Shell_Native(name.c_str());
    FILE* f = std::fopen(native.c_str(), "rbe");
    if (!f) {
        report_file(name.c_str(), errno);
        return;
    }
    char buf[1024];
    while (std::fgets(buf, sizeof buf, f)) {
        size_t n = std::strlen(buf);
        // Noted before the line end is stripped, since it tells a complete line from one cut by
        // the buffer.
        bool whole = n && buf[n - 1] == '\n';
        while (n && (buf[n - 1] == '\n' || buf[n - 1] == '\r')) buf[--n] = 0;
        if (!whole && n == sizeof buf - 1) {
            // The rest of an overlong line is not a line of its own.
            int c;
            while ((c = std::fgetc(f)) != EOF && c != '\n') {
            }
        }
        // Skips the number, colon and blank that Shell_List_History writes: "  3: cd /tmp" is
        // added as "cd /tmp" under a new number.
        char* p = buf;
        while ((*p >= '0' && *p <= '9') || *p == ' ') ++p;
        if (*p == ':') ++p;
        if (*p == ' ') ++p;
        if (*p) Shell_Add_History(p);
    }
    std::fclose(f);
}

int Shell_History_Subst(char* line, int room)
{
    bool changed = false;
    bool bang = false;
    char* from = line;
    for (;;) {
        char* mark = Shell_Scan(from, "!^", nullptr, false);
        if (!mark) break;
        char first = *mark;
        // Each deletion gives its length back to room, which bounds the insertions further down.
        Shell_Delete_Text(1, mark);
        ++room;
        if (*mark == '<' || *mark == '>') {
            std::string name = file_after(mark + 1);
            if (*mark == '<') {
                if (Shell_History.capacity <= 0) Shell_Make_History(0);
                Shell_Load_History(name.c_str());
            } else {
                write_history_file(name);
            }
            room += int(std::strlen(mark));
            *mark = 0;
            break;
        }
        int number = 0;
        const char* prefix = mark;
        bool beyond = false;
        if (*mark == '!' || *mark == '^') {
            Shell_Delete_Text(1, mark);
            ++room;
            number = -1;
        } else {
            const char* q = mark;
            // "!5" and "!-2" are numbers, but "!-x" leaves number at 0 and so searches for a line
            // starting with "-x".
            if (*q == '-') ++q;
            if (*q >= '0' && *q <= '9') beyond = !Shell_To_Int(mark, &number);
        }
        int word = 0;
        while (!ends_word(mark[word])) ++word;
        // A number beyond the int range names no line the list can hold.
        const char* found = nullptr;
        if (beyond) {
            const char* digits = mark;
            int length = *digits == '-' ? 1 : 0;
            while (digits[length] >= '0' && digits[length] <= '9') ++length;
            Shell_Message("!%.*s not in history list\n", length, digits);
        } else {
            found = Shell_Get_History(prefix, number);
        }
        std::string recalled = found ? found : "";
        // The word may go only after the search, because prefix points into it.
        Shell_Delete_Text(word, mark);
        room += word;
        if (!found) {
            // The line is then dropped by the later steps.
            room = 0;
            break;
        }
        if (first == '!') {
            bang = true;
            int n = Shell_Insert_Text(recalled.c_str(), mark, room);
            if (n > 0) {
                room -= n;
                changed = true;
            }
            // The scan resumes at the start of the recalled text, so marks inside it are expanded
            // too.
            from = mark;
        } else {
            int n = Shell_Insert_Text(recalled.c_str(), mark, room);
            room -= n;
            // What is typed now replaces the recalled text and the rest.
            std::string typed;
            Shell_Read_Stdin_Line(typed);
            // Keeps a byte for the closing zero: with the mark 10 characters into the line, at
            // most SHELL_LINE_SIZE - 11 typed characters fit.
            int limit = SHELL_LINE_SIZE - 1 - int(mark - line);
            if (int(typed.size()) > limit) typed.resize(size_t(limit > 0 ? limit : 0));
            std::memcpy(mark, typed.c_str(), typed.size() + 1);
            room = SHELL_LINE_SIZE - int(std::strlen(line));
            // This is the end of the line, so marks in the typed text are not expanded.
            from = mark + typed.size();
        }
        if (room <= 0) break;
    }
    if (bang && changed && Shell_Lookup("verbose", false)) {
        Shell_Puts(stdout, line);
        Shell_Puts(stdout, "\n");
        std::fflush(stdout);
    }
    return room < 0 ? 0 : room;
}

char* Shell_Replay_Reader()
{
    int number = Shell_History.replay_index;
    // A body line that has dropped out of the ring cannot be replayed; the loop cannot go on, so
    // end_flag is set.
    char** slot = number >= 1 ? slot_of(number) : nullptr;
    if (!slot || !*slot) {
        Shell_Message("Internal error, aborting\n");
        Shell_Input.end_flag = 1;
        return nullptr;
    }
    ++Shell_History.replay_index;
    // A copy is handed out because line preparation edits its buffer in place and must not alter
    // the recorded text.
    std::snprintf(Shell_Input.line, SHELL_LINE_SIZE, "%s", *slot);
    return Shell_Input.line;
}
