// The print list of the component: the positions' own lists joined into
// <key>.KVL with a numbered heading and bookmarks per position, and the
// hand-off to the print program and the plan viewer.
#include "positionwork.h"

#include "kvl/writers.h"
#include "kvlwrite.h"
#include "qveenv.h"
#include "qvepartlib.h"
#include "qveproc.h"
#include "qvestdio.h"

#include <plat/text.h>

#include <cstring>
#include <string>
#include <vector>

// The three hooks are optional, and a null one is skipped. They run only when there is at least
// one position: begin with the total, step after each position, end once the library is closed.
void (*Print_Progress_Begin_Hook)(int count) = nullptr;
void (*Print_Progress_Step_Hook)(int done, int count) = nullptr;
void (*Print_Progress_End_Hook)() = nullptr;

namespace {

// The writers go through the stdio hook table: the run time's functions
// for the life of the object, the table put back afterwards.
class RunTimeStreams {
public:
    RunTimeStreams() : saved_(*QVE_STDIO_FCT) {
        // The entries are assigned by position, so their order has to match the fields of
        // QVE_STDIO_FCT_TABLE. The old table is already copied into saved_ when this body runs.
        static const QVE_STDIO_FCT_TABLE run_time = {
            QVE_STDIO_FCT_COUNT, std::fopen,   std::fclose,  std::fread,   std::fwrite,
            std::ferror,         std::fscanf,  std::fprintf, std::fseek,   std::ftell,
            std::fsetpos,        std::fgetpos, std::fgets,   std::fgetc,   std::fputs,
            std::fputc,          std::ungetc,  std::sscanf,  std::sprintf, std::vsprintf,
        };
        QVESetStdioFctPtr(&run_time);
    }
    ~RunTimeStreams() { QVESetStdioFctPtr(&saved_); }
    // A copy would put the saved table back a second time, possibly in the middle of another
    // object's life.
    RunTimeStreams(const RunTimeStreams&) = delete;
    RunTimeStreams& operator=(const RunTimeStreams&) = delete;

private:
    QVE_STDIO_FCT_TABLE saved_;
};

// Receives the pieces of an extracted part file. The user pointer is the FILE* that write_section
// passes along, and the result is the number of items written, as fwrite counts them.
size_t write_piece(const void* piece, size_t size, size_t count, void* user) {
    return std::fwrite(piece, size, count, static_cast<FILE*>(user));
}

// Position fields are padded with blanks to their full width. "12   " gives "12"; null or blanks
// only give an empty string.
std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// One position's section of the joined list.
void write_section(FILE* f, int lib, DETAIL_POSITION* pos, int number) {
    KVL_setYPositionBeginCM(f, 1, 0.0f, 1.0f);
    std::fprintf(f, "\n\n#SETPROGNAME\n%s\n\n", pos->type->program_name);
    KVL_checkYPositionCM(f, 1, 15.0f);
    // The same text serves as bookmark and as printed heading. With a number of 5 and a name of 45
    // characters it needs at most 71 characters, even for a ten-digit running number.
    char heading[120];
    std::snprintf(heading, sizeof heading, "\xCE@%d. Pos. %s: %s", number, trimmed(pos->number).c_str(),
                  trimmed(pos->name).c_str());
    KVL_setBookmark(f, 16, heading);
    KVL_Begin_Paragraph();
    KVL_Set_Para_Value_Kind(11);
    KVL_Add_Para_Value(0.3);
    KVL_Print_Text(f, "%s", heading);
    KVL_Add_Para_Value(0.5);
    KVL_End_Text(f);
    // The part's list goes through a passing file, which is closed before it is read again so that
    // buffered bytes reach it. Copy_Position_Print_List removes it. Without an open library the
    // file stays empty and the section has only its heading.
    const std::string tmp = Component_File(".TMP");
    if (FILE* t = std::fopen(tmp.c_str(), "wb")) {
        if (lib >= 0) QVELibExtractPartFileFct(lib, pos->part_id, write_piece, t, "KVL");
        std::fclose(t);
        Copy_Position_Print_List(tmp.c_str(), f, number);
    }
    KVL_setBookmark(f, 17, nullptr);
}

} // namespace

int Copy_Print_List_Stream(FILE* source, FILE* target, int running_number) {
    if (!source || !target) return 0;
    char number[16];
    const int number_length = std::snprintf(number, sizeof number, "%d.", running_number);
    // A line is read whole, however long: a longer line than the reader's
    // buffer must not come out split in two.
    std::vector<char> line(2500);
    // Bytes of the current line held so far; line.size() is only the room for them. The count
    // survives from one read to the next, so a line crossing the end of buf is joined again.
    size_t length = 0;
    bool ok = true;
    auto flush_line = [&](bool with_end) {
        static const char contents[] = "#CONTENTS";
        // Only the start of the line is compared, and whatever follows #CONTENTS on it is dropped.
        // The replacement brings its own line end.
        if (length >= sizeof contents - 1 && std::memcmp(line.data(), contents, sizeof contents - 1) == 0) {
            // The write stands before "&& ok", so later pieces are still written after an error
            // while the failure is kept.
            ok = std::fputs("#ACTIONSTRING\n", target) >= 0 && ok;
            length = 0;
            return;
        }
        const char* at = nullptr;
        for (size_t i = 0; i + 1 < length; ++i)
            if (line[i] == '\xCE' && line[i + 1] == '@') {
                at = line.data() + i + 2;
                break;
            }
        if (at) {
            const size_t head = size_t(at - line.data());
            ok = std::fwrite(line.data(), 1, head, target) == head && ok;
            ok = std::fwrite(number, 1, size_t(number_length), target) == size_t(number_length) && ok;
            ok = std::fwrite(at, 1, length - head, target) == length - head && ok;
        } else {
            ok = std::fwrite(line.data(), 1, length, target) == length && ok;
        }
        if (with_end) ok = std::fputc('\n', target) != EOF && ok;
        length = 0;
    };
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, source)) > 0) {
        for (size_t i = 0; i < n;) {
            const char* nl = static_cast<const char*>(std::memchr(buf + i, '\n', n - i));
            const size_t piece = nl ? size_t(nl - (buf + i)) : n - i;
            // Grows to twice the need: 2000 bytes held and a piece of 1000 give room for 6000.
            if (length + piece > line.size()) line.resize((length + piece) * 2);
            std::memcpy(line.data() + length, buf + i, piece);
            length += piece;
            i += piece;
            if (nl) {
                flush_line(true);
                ++i;
            }
        }
    }
    // A last line without a line end gets one. After a final '\n' length is 0, so no empty line is
    // added.
    if (length > 0) flush_line(true);
    return ok && !std::ferror(source) ? 1 : 0;
}

// The source file is removed after copying, even when the copy failed, so pass only a file that
// may be lost.
int Copy_Position_Print_List(const char* file_name, FILE* target, int running_number) {
    FILE* source = std::fopen(file_name, "rb");
    if (!source) return 0;
    const int ok = Copy_Print_List_Stream(source, target, running_number);
    std::fclose(source);
    std::remove(file_name);
    return ok;
}

int Write_Joined_Print_List() {
    FILE* f = std::fopen(Component_File(".KVL"), "wb");
    if (!f) {
        Details_Message("details", {plat_utf8_to_cp850("Kann KVL-Datei nicht öffnen!"), "", "Die Gesamt-Druckliste", "kann nicht erzeugt werden."});
        return 0;
    }
    RunTimeStreams streams;
    // The print has an order of its own; the list on the screen keeps its.
    int key = 0, descending = 0;
    Print_Sort_Order(Details_Settings.print_sort_key, Details_Settings.print_direction, &key, &descending);
    // One element more than there are positions, so the array is not empty even without any.
    std::vector<DETAIL_POSITION*> sorted(size_t(Count_Positions()) + 1);
    const int count = Sort_Positions_By(sorted.data(), int(sorted.size()), 0, 0, key, descending);
    if (count > 0) {
        KVL_Reset_Text_Writer();
        KVL_setBookmarkInt(f, 18, 1);
        if (Print_Progress_Begin_Hook) Print_Progress_Begin_Hook(count);
        const int lib = QVELibOpen(Component_File("#LIB"), Component_File("-"));
        int number = 0;
        for (int i = 0; i < count; ++i) {
            DETAIL_POSITION* pos = sorted[size_t(i)];
            // A position without a type gets no section and uses up no number. With the second of
            // three untyped, the headings are 1 and 2 while the progress still counts to 3.
            if (pos->type) write_section(f, lib, pos, ++number);
            if (Print_Progress_Step_Hook) Print_Progress_Step_Hook(i + 1, count);
        }
        if (lib >= 0) QVELibClose(lib);
        if (Print_Progress_End_Hook) Print_Progress_End_Hook();
    }
    // Closing writes out what is still buffered, so a full disk may show only here. With no
    // positions the file stays empty and the result is 1.
    return std::fclose(f) == 0 ? 1 : 0;
}

namespace {

// Runs a program from the EXEC directory with the component key as its only argument and waits for
// it. Without EXEC it returns -1 and shows no message.
int start_exec_program(const char* name) {
    const char* exec = QVEGetEnv("EXEC");
    if (!exec) return -1;
    const std::string program = std::string(exec) + "\\" + name;
    // argv wants writable characters, hence a local copy of the key.
    std::string key = Component_Key;
    char* argv[] = {const_cast<char*>(program.c_str()), key.data(), nullptr};
    const int r = QVESpawnv(QVE_SPAWN_WAIT, argv[0], argv);
    // The program lies outside the system and may be missing: say so, the
    // list written before stays for other ways of printing.
    if (r == QVE_SPAWN_FAILED) Details_Message(nullptr, {"Fehler beim Programmaufruf:", name});
    return r;
}

} // namespace

int Start_Print_Program() { return start_exec_program("Fernsatz"); }

int Show_Plans() { return start_exec_program("Planschau.exe"); }

// Refuses while positions are still being edited. The level files must exist while the print
// program runs, so they are written before the waiting call and deleted after it.
int Print_Positions() {
    const int n = Running_Children();
    if (n > 0) {
        char count[64];
        if (n == 1)
            std::snprintf(count, sizeof count, "Es ist noch eine Position in Bearbeitung!");
        else
            std::snprintf(count, sizeof count, "Es sind noch %d Positionen in Bearbeitung!", n);
        Details_Message("Es sind noch Prozesse aktiv",
                   {count, "", plat_utf8_to_cp850("Die Bearbeitungsfenster müssen geschlossen "),
                    "werden, bevor die globale Druckliste dem ", plat_utf8_to_cp850("QVE-Veriduvavara übergeben werden kann! "), ""});
        return 0;
    }
    Write_Joined_Print_List();
    Write_Multiprog_Levels();
    const int r = Start_Print_Program();
    Delete_Multiprog_Levels();
    return r >= 0 ? 1 : 0;
}
