// What the print manager knows of its output devices: a device-information
// job answered through a file, and the device list DEVICES.KVL read here.
#include "qvekvlprint.h"

#include "kvlprint_int.h"
#include "qveenv.h"
#include "qvemouse.h"

#include "plat/dialog.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Removes the answer file on every path out.
struct AnswerFile {
    // Empty means there is no file to delete; a path that is too long is cleared for that reason.
    std::string path;
    FILE* f = nullptr;
    ~AnswerFile() {
        if (f) std::fclose(f);
        if (!path.empty()) plat_fs_delete_file(plat_native(path).c_str());
    }
};

// Takes off CR and LF in any mix, since the answer is opened in binary mode and may end its lines
// either way.
std::string strip_line_end(const char* s) {
    std::string r = s;
    while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
    return r;
}

// Reads the three counted sections; false when anything is missing.
bool read_answer(FILE* f, int32_t* ints, int int_count, double* doubles, int double_count, char** texts,
                 const int* sizes, int text_count) {
    // Surplus numbers are read and dropped, because the next section starts right after them: with
    // int_count 2 and a count of 5, three values are discarded. If the file holds fewer, the
    // caller's presets stay.
    int n;
    if (std::fscanf(f, "%d", &n) != 1 || n < 0) return false;
    for (int i = 0; i < n; ++i) {
        int v;
        if (std::fscanf(f, "%d", &v) != 1) return false;
        if (i < int_count) ints[i] = v;
    }
    if (std::fscanf(f, "%d", &n) != 1 || n < 0) return false;
    for (int i = 0; i < n; ++i) {
        double v;
        if (std::fscanf(f, "%lf", &v) != 1) return false;
        if (i < double_count) doubles[i] = v;
    }
    if (std::fscanf(f, "%d", &n) != 1 || n < 0) return false;
    // Texts are the last section, so surplus ones can stay unread.
    n = std::min(n, text_count);
    char line[500];
    // fscanf stops before the line end, so without this read the first text would come out empty.
    if (!std::fgets(line, sizeof line, f)) return n == 0; // the rest of the count line
    for (int j = 0; j < n; ++j) {
        if (!std::fgets(line, sizeof line, f)) return false;
        // The size includes the terminator: 10 takes at most 9 characters. With size 1 the empty
        // text preset by the caller stays.
        if (texts[j] && sizes[j] > 1) {
            std::string s = strip_line_end(line);
            if (s.size() > size_t(sizes[j] - 1)) s.resize(size_t(sizes[j] - 1));
            std::memcpy(texts[j], s.c_str(), s.size() + 1);
        }
    }
    return true;
}

} // namespace

// ints[0] carries the outcome: preset to 1, replaced by the first integer of the answer, and set
// to 2 on failure. After a failure in mid-answer the other entries may already hold values.
void Quick_KVL_Device_Infos(int32_t request, int32_t* ints, int int_count, double* doubles, int double_count,
                            char** texts, const int* text_sizes, int text_count) {
    // A missing array gets count 0, so the loops below and read_answer need no null test for the
    // arrays themselves.
    if (!ints || int_count < 0) int_count = 0;
    if (!doubles || double_count < 0) double_count = 0;
    if (!texts || !text_sizes || text_count < 0) text_count = 0;
    for (int i = 0; i < int_count; ++i) ints[i] = 0;
    if (int_count > 0) ints[0] = 1;
    for (int i = 0; i < double_count; ++i) doubles[i] = 0.0;
    for (int j = 0; j < text_count; ++j)
        if (texts[j] && text_sizes[j] > 0) texts[j][0] = 0;
    auto failed = [&] {
        if (int_count > 0) ints[0] = 2;
    };

    const char* temp_v = QVEGetEnv("TEMP");
    std::string temp = temp_v ? temp_v : "";
    const char* exec_v = QVEGetEnv("EXEC");
    std::string exec = exec_v ? exec_v : "";
    if (temp.empty() || exec.empty()) {
        Quick_KVL_Message_Box(0, "Sorry:\nDie Umgebungsvariable %s ist nicht gesetzt.",
                              temp.empty() ? "TEMP" : "EXEC");
        return failed();
    }
    // Declared before the job is written, so each return from here on closes and deletes the
    // answer.
    AnswerFile answer;
    // This just picks a name that does not exist yet; the file is expected to appear while the
    // started program runs.
    answer.path = kvl_free_name(temp, "#PRN%4.4d.IFO");
    if (answer.path.empty() || answer.path.size() > 259) {
        answer.path.clear();
        return failed();
    }

    // The buffer is the one kvl_create_job opens, so the name has to be in it before that call.
    char* job = kvl_job_name_buffer();
    std::snprintf(job, 261, "%s", kvl_join(temp, "#PRINT.JOB").c_str());
    bool go = true;
    if (kvl_exists(job)) {
        std::printf("JOBFILE existiert bereits: \"%s\"\n", job);
        std::fflush(stdout);
        int a = plat_message_box(nullptr, "Quick_KVL_Print",
                                 "Der Veriduvavara ist gerade bei der Arbeit !\n"
                                 "Soll der Druckprozess trotzdem gestartet werden ?",
                                 PLAT_MB_YESNO, PLAT_MB_ICON_WARNING);
        go = a == PLAT_ID_YES;
        // The old job must go first, since kvl_create_job refuses a name that exists.
        if (go) plat_fs_delete_file(plat_native(job).c_str());
    }
    if (go) {
        std::string text = kvl_colour_line();
        char line[300];
        // The first line is the upper half of the request when its lower half is 4, else 0:
        // request 0x00030004 gives 3. The -3 stands where kvl_write_job puts 0, -1 or -2. With a
        // path of at most 259 characters the four lines need at most 286 bytes.
        std::snprintf(line, sizeof line, "%d\n-3 0 2\n%s\n%d\n", (request & 0xFFFF) == 4 ? (request >> 16) & 0xFFFF : 0,
                      answer.path.c_str(), request);
        text += line;
        int fd = kvl_create_job(temp, false);
        bool ok = fd >= 0 && kvl_write_all(fd, text);
        // close can still report a failed write, so it counts towards success.
        if (fd >= 0 && ::close(fd) != 0) ok = false;
        if (!ok) {
            // Deletes the file only if it was created here; without a descriptor the name may
            // belong to someone else's job.
            if (fd >= 0) plat_fs_delete_file(plat_native(job).c_str());
            kvl_tell_job_failed(false);
        }
        std::fflush(nullptr);
        // Blocks until the program has ended, so the answer is complete before it is opened below.
        int started = kvl_run_blocking(kvl_join(exec, "Druckhof"), job);
        Reset_Screen_Care_Intervall();
        if (started < 0)
            Quick_KVL_Message_Box(0, "%s", CP850("Sorry:\nDie druckerabhängige Setzroutine\nkann (vermutlich wegen zu "
                                                 "gering\ndimensioniertem Hauptspeicher)\nnicht geladen werden!"));
    }
    // When the start was declined or failed, the file is normally missing and ints[0] becomes 2.
    answer.f = std::fopen(plat_native(answer.path).c_str(), "rb");
    if (!answer.f ||
        !read_answer(answer.f, ints, int_count, doubles, double_count, texts, text_sizes, text_count))
        failed();
}

// ---- The device list ---------------------------------------------------------------

namespace {

// Reads the list by lines and by single values from one stream. A line put back is seen by
// next_line alone, so after put_back the next read has to be next_line. The file stays the
// caller's to close.
class DeviceList {
public:
    explicit DeviceList(FILE* f) : f_(f) {}

    // The next line (at most 254 characters); false at the end. A line put
    // back by the search for the printer settings comes first.
    bool next_line(std::string& line) {
        // After number reads the first line delivered is the rest of the current one, which does
        // no harm to a search by line start.
        if (pending_) {
            pending_ = false;
            line = held_;
            return true;
        }
        char buf[255];
        if (!std::fgets(buf, sizeof buf, f_)) return false;
        line = buf;
        // The rest of a longer line is skipped with it.
        if (!line.empty() && line.back() != '\n') {
            int c;
            while ((c = std::fgetc(f_)) != EOF && c != '\n') {}
        }
        return true;
    }
    // Holds one line; a second call before next_line would replace the first.
    void put_back(const std::string& line) {
        pending_ = true;
        held_ = line;
    }
    // Leading white space including line ends is skipped, so values may spread over lines. A null
    // pointer reads and drops the value.
    bool integer(int* v) {
        int x;
        if (std::fscanf(f_, "%d", &x) != 1) return false;
        if (v) *v = x;
        return true;
    }
    bool real(double* v) {
        double x;
        if (std::fscanf(f_, "%lf", &x) != 1) return false;
        if (v) *v = x;
        return true;
    }
    bool skip_integers(int n) {
        for (int i = 0; i < n; ++i)
            if (!integer(nullptr)) return false;
        return true;
    }
    bool skip_reals(int n) {
        for (int i = 0; i < n; ++i)
            if (!real(nullptr)) return false;
        return true;
    }
    // A text between 0xAE and 0xAF, after white space.
    bool delimited(std::string* out) {
        // An int is needed: in a signed char 0xAE would be negative and never match.
        int c;
        while ((c = std::fgetc(f_)) != EOF && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {}
        if (c != 0xAE) {
            // The foreign character goes back, but the white space before it is used up.
            if (c != EOF) std::ungetc(c, f_);
            return false;
        }
        std::string s;
        while ((c = std::fgetc(f_)) != EOF && c != 0xAF) s += char(c);
        if (c == EOF) return false;
        if (out) *out = s;
        return true;
    }

private:
    FILE* f_;
    bool pending_ = false;
    std::string held_;
};

// The length leaves out the terminator: buf must have room for length + 1 bytes.
void copy_cut(char* buf, const std::string& s, int length) {
    size_t n = std::min(s.size(), size_t(length));
    std::memcpy(buf, s.data(), n);
    buf[n] = 0;
}

// Maps file codes to the kinds handed out: 1 becomes 5 and 4 becomes 2, while a code outside 0 to
// 5 passes unchanged. Later tests for kind 0 or 5 thus match file codes 0 and 1.
int decode_kind(int code) {
    static const int table[6] = {0, 5, 1, 3, 2, 4};
    return code >= 0 && code < 6 ? table[code] : code;
}

// Millimetres: 0 and 1 are A4 landscape and portrait, 2 and 3 the same for A3, 4 anything else.
// 210.004 still counts as 210, 210.01 does not.
int paper_class(double w, double h) {
    auto is = [](double v, double want) { return std::fabs(v - want) < 0.005; };
    if (is(w, 297) && is(h, 210)) return 0;
    if (is(w, 210) && is(h, 297)) return 1;
    if (is(w, 420) && is(h, 297)) return 2;
    if (is(w, 297) && is(h, 420)) return 3;
    return 4;
}

// The outer arrays have one row per device, and a null row is skipped. The sizes are shared by all
// devices.
struct Wanted {
    int32_t** ints;
    int int_count;
    double** doubles;
    int double_count;
    char*** texts;
    const int* sizes;
    int text_count;
};

// Reads one device after its "#DEVICE" line into record i; false on an
// error.
bool read_device(DeviceList& in, int version, int i, const Wanted& w) {
    // Fields must be read in file order, so unwanted ones are skipped when a later one is needed.
    // Reading stops once nothing more is wanted; the caller then searches for the next "#DEVICE"
    // line.
    std::string name;
    if (!in.delimited(&name)) return false;
    char** texts = w.texts ? w.texts[i] : nullptr;
    if (texts && w.text_count >= 1 && w.sizes[0] > 0 && texts[0]) copy_cut(texts[0], name, w.sizes[0]);
    const bool want_printer = w.text_count == 2 && w.sizes[1] > 0;
    int32_t* ints = w.int_count > 0 && w.ints ? w.ints[i] : nullptr;
    double* doubles = w.double_count > 0 && w.doubles ? w.doubles[i] : nullptr;
    if (w.int_count <= 0 && w.double_count <= 0 && !want_printer) return true;

    // Before version 4 the file has no number, so the position counts: record 0 becomes number 1.
    int number = i + 1, code, second, third, paper, winflag;
    double width, height;
    if (version >= 4 && !in.integer(&number)) return false;
    if (!in.integer(&code) || !in.integer(&second) || !in.integer(&third) || !in.integer(&paper) ||
        !in.integer(&winflag) || !in.real(&width) || !in.real(&height))
        return false;
    const int kind = decode_kind(code);
    // For these kinds the paper code from the file is replaced by one worked out from the size.
    if (kind == 0 || kind == 5) paper = paper_class(width, height);
    if (ints) {
        // Third comes before second here, unlike in the file.
        const int32_t v[5] = {number, kind, third, second, paper};
        for (int k = 0; k < std::min(w.int_count, 5); ++k) ints[k] = v[k];
    }
    const bool want_marker = w.int_count >= 6 && ints;
    if (doubles) {
        // All four are read even if fewer are wanted, as the marker section lies behind them.
        double m[4];
        for (double& x : m)
            if (!in.real(&x)) return false;
        const double v[6] = {width, height, m[0], m[1], m[2], m[3]};
        for (int k = 0; k < std::min(w.double_count, 6); ++k) doubles[k] = v[k];
    } else if (want_marker && !in.skip_reals(4)) {
        return false;
    }
    int marker = 0, flag5 = 0;
    if (want_marker) {
        if (!in.skip_integers(9) || !in.skip_reals(3)) return false;
        for (int k = 0; k < 6; ++k)
            if (!in.delimited(nullptr)) return false;
        if (!in.skip_integers(2) || !in.integer(&marker)) return false;
        // Marker 1 gives 0, which the printer section may still raise to 1; other markers give 1
        // at once.
        flag5 = marker == 1 ? 0 : 1;
    }
    if (marker == 1 || want_printer) {
        char* printer = want_printer && texts ? texts[1] : nullptr;
        if (printer) printer[0] = 0;
        if ((printer || want_marker) && (kind == 0 || kind == 5) && winflag != 0) {
            std::string line;
            bool found = false;
            while (in.next_line(line)) {
                if (line.compare(0, 7, "#DEVICE") == 0) {
                    // The caller must meet this line again, or the next device would be neither
                    // counted nor read.
                    in.put_back(line);
                    break;
                }
                if (line.compare(0, 12, "  WINPRINTER") == 0) {
                    found = true;
                    break;
                }
            }
            int n = 0;
            // The keyword is 12 characters long and its number follows. A number of 0 or none
            // leaves the printer name empty.
            if (found && std::sscanf(line.c_str() + 12, "%d", &n) == 1 && n != 0) {
                std::string wp;
                // From 2 on, three more integers come before the texts; the second text is the
                // printer name.
                if ((n >= 2 && !in.skip_integers(3)) || !in.delimited(nullptr) || !in.delimited(&wp)) return false;
                if (printer && !wp.empty()) copy_cut(printer, wp, w.sizes[1]);
                if (want_marker) {
                    int last;
                    if (!in.delimited(nullptr) || !in.skip_integers(9) || !in.integer(&last)) return false;
                    if (last == 1 && flag5 == 0) flag5 = 1;
                }
            }
        }
    }
    if (want_marker) ints[5] = flag5;
    return true;
}

} // namespace

void Quick_KVL_Device_List_Infos(int32_t* status, int32_t* count, int32_t** ints, int int_count, double** doubles,
                                 int double_count, char*** texts, const int* text_sizes, int text_count,
                                 int capacity) {
    // Status 3 stands until the header is accepted, and returns when a device cannot be read.
    int st = 3, seen = 0;
    const char* dram = QVEGetEnv("DRAM");
    FILE* f = dram ? std::fopen(plat_native(kvl_join(dram, "DEVICES.KVL")).c_str(), "rb") : nullptr;
    int version = 0, extra = 0;
    // From version 3 on another integer follows the version; it is read and not used.
    if (f && std::fscanf(f, "KVL-DEVICES V%d", &version) == 1 && version >= 1 && version <= 4 &&
        (version < 3 || std::fscanf(f, "%d", &extra) == 1)) {
        Wanted w{ints,
                 std::min(int_count, 6),
                 doubles,
                 std::min(double_count, 6),
                 texts,
                 text_sizes,
                 text_sizes ? std::clamp(text_count, 0, 2) : 0};
        // With nothing wanted the devices are merely counted.
        const bool nothing = w.text_count == 0 && w.int_count <= 0 && w.double_count <= 0;
        DeviceList in(f);
        std::string line;
        st = 0;
        while (in.next_line(line)) {
            if (line.compare(0, 7, "#DEVICE") != 0) continue;
            // Counted before the capacity test, so the count may exceed the capacity: 5 devices
            // with capacity 3 fill 3 records and report 5.
            int i = seen++;
            if (i >= capacity || nothing) continue;
            if (!read_device(in, version, i, w)) {
                st = 3;
                break;
            }
        }
    }
    if (f) std::fclose(f);
    if (status) *status = st;
    if (count) *count = seen;
}
