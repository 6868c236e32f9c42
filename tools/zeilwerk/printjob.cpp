// The editor's own print path: its job for the print manager, the spool
// file the print manager leaves, and the spool file's way to the port,
// at once or through the job device's queue.
#include "printjob.h"

#include "qvebusy.h"
#include "qveenv.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvejob.h"
#include "qvekvlprint.h"
#include "qvemouse.h"
#include "qveproc.h"
#include "qvepx.h"
#include "qvesheet.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

PRINT_PORT PRINT_PORTS[PRINT_PORT_COUNT] = {
    {"LPT1", 0, {-1, 0, 0, 0, 0}, 0, {0, 0}},    {"LPT2", 0, {-1, 0, 0, 0, 0}, 0, {0, 0}},
    {"LPT3", 0, {-1, 0, 0, 0, 0}, 0, {0, 0}},    {"kein", 1, {-1, 0, 0, 0, 0}, 1, {0, 0}},
    {"COM1", 2, {-1, 9600, 1, 8, 1}, 0, {0, 0}}, {"COM2", 2, {-1, 9600, 1, 8, 1}, 0, {0, 0}},
    {"COM3", 2, {-1, 9600, 1, 8, 1}, 0, {0, 0}}, {"COM4", 2, {-1, 9600, 1, 8, 1}, 0, {0, 0}},
};
PRINT_DEVICE PRINT_DEVICES[PRINT_DEVICE_COUNT] = {
    {"Drucker 1", "", "", 0, PRINT_PORT_NONE}, {"Drucker 2", "", "", 0, PRINT_PORT_NONE},
    {"Drucker 3", "", "", 0, PRINT_PORT_NONE}, {"Plotter 1", "", "", 0, PRINT_PORT_NONE},
    {"Plotter 2", "", "", 0, PRINT_PORT_NONE}, {"Plotter 3", "", "", 0, PRINT_PORT_NONE},
    {"Tablett", "", "", 0, PRINT_PORT_NONE},   {"Display", "", "", 0, -1},
};
char PRINT_SPOOL_FILE[261] = "";

namespace {

const PRINT_PORT kDefaultPorts[PRINT_PORT_COUNT] = {
    PRINT_PORTS[0], PRINT_PORTS[1], PRINT_PORTS[2], PRINT_PORTS[3],
    PRINT_PORTS[4], PRINT_PORTS[5], PRINT_PORTS[6], PRINT_PORTS[7],
};
const PRINT_DEVICE kDefaultDevices[PRINT_DEVICE_COUNT] = {
    PRINT_DEVICES[0], PRINT_DEVICES[1], PRINT_DEVICES[2], PRINT_DEVICES[3],
    PRINT_DEVICES[4], PRINT_DEVICES[5], PRINT_DEVICES[6], PRINT_DEVICES[7],
};

bool g_hardware_read = false;
PRINT_MESSAGE_FCT g_message = nullptr;
std::vector<int> g_statuses;
size_t g_status_next = 0;

// The block size and time-out of a port write.
constexpr int kBlock = 500;
constexpr int kPortTimeout = 50;

// Shows the lines (a question: asks, and the answer is the result).
int tell(std::initializer_list<const char*> lines, bool question = false) {
    if (g_message) {
        std::vector<const char*> v(lines);
        return g_message(v.data(), int(v.size()), question ? 1 : 0);
    }
    Init_Message();
    for (const char* l : lines) Fill_Message(l);
    if (question) return Answer_is_Yes(0);
    Draw_Message();
    return 0;
}

std::string in_folder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    char last = folder.back();
    // Joined as the hand-off joins its spool name, so that the job's paths
    // look alike.
    return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

bool exists(const std::string& syspath) { return access(plat_native(syspath).c_str(), F_OK) == 0; }

// The folder part of a system path (up to its last separator).
std::string folder_of(const std::string& path) {
    size_t p = path.find_last_of("/\\");
    return p == std::string::npos ? std::string() : path.substr(0, p);
}

int port_write(int port, const char* data, int length, int16_t* written) {
    if (!g_statuses.empty()) {
        int s = g_statuses[std::min(g_status_next, g_statuses.size() - 1)];
        ++g_status_next;
        *written = int16_t((s & 0xB9) == 0x90 ? length : 0);
        return s;
    }
    return BiosPrinterWrite(port, data, length, kPortTimeout, written);
}

// The queue file's entries without the finished (blanked) ones; the file
// goes when none is left. Entries not yet taken stay: with job processing
// switched off they are still to be printed.
void drop_finished_entries(const std::string& queue) {
    std::string native = plat_native(queue);
    FILE* f = std::fopen(native.c_str(), "rb");
    if (!f) return;
    std::vector<std::string> entries;
    char token[261];
    while (std::fscanf(f, " %260s", token) == 1) entries.push_back(token);
    std::fclose(f);
    if (entries.empty()) {
        plat_fs_delete_file(native.c_str());
        return;
    }
    std::string text;
    for (const std::string& e : entries) text += e + "\n";
    // Written beside it and renamed over it: a failed write leaves the
    // queue as it was.
    std::string part = native + ".neu";
    int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(part.c_str(), native.c_str()) != 0) plat_fs_delete_file(part.c_str());
}

// Queues the spool file for the job device of the port.
void queue_spool_file(int port) {
    std::string spool = PRINT_SPOOL_FILE;
    std::string job = spool;
    size_t dot = job.find_last_of('.');
    job = (dot == std::string::npos ? job : job.substr(0, dot)) + ".JOB";
    std::string queue = in_folder(folder_of(spool), std::string("#") + PRINT_PORTS[port].name + ".QUE");
    // The job devices must not read the queue while it grows.
    SetJobOnOff(0);
    bool ok = false;
    int fd = ::open(plat_native(job).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        std::string text = "7\n" + spool + "\n";
        ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
        ok = ::close(fd) == 0 && ok;
        if (!ok) plat_fs_delete_file(plat_native(job).c_str());
    }
    if (ok) {
        int q = ::open(plat_native(queue).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
        std::string line = job + "\n";
        ok = q >= 0 && ::write(q, line.data(), line.size()) == ssize_t(line.size());
        if (q >= 0 && ::close(q) != 0) ok = false;
        if (!ok) plat_fs_delete_file(plat_native(job).c_str());
    }
    SetJobOnOff(1);
    if (!ok) {
        tell({"Der Druckauftrag kann nicht in die", "Warteschlange gestellt werden!", PRINT_PORTS[port].name});
        return;
    }
    PRINT_PORTS[port].queued[0] = PRINT_PORTS[port].queued[1] = 1;
}

// The sheet of an online print, while it is up.
struct OnlineSheet {
    bool shown = false;
    int cancel = -1;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    void open(int device) {
        if (!QVEFrameHandle()) return;
        x0 = NPIXEL_X / 2 - 150, x1 = x0 + 299, y0 = NPIXEL_Y / 2 - 50, y1 = y0 + 99;
        Check_Prop_Sheet_Frames(&x0, &y0, &x1, &y1);
        Define_Prop_Sheet(x0, y0, x1, y1, 1, 1,
                          device <= 2 ? "DAS DOKUMENT WIRD GEDRUCKT   " : "DIE ZEICHNUNG WIRD GEPLOTTET   ", 3, 1);
        cancel = Add_Single_Button_to_PS(x0 + 13, y1 - 38, 1, 2, "abbrechen", nullptr);
        Add_Help_to_PS(x1 - 90, y1 - 38, 1, 0, "Hilfe", "_ONLINE_PRINTING_SHEET");
        Activate_Prop_Sheet();
        Draw_Busy(0, x1 - 35, y0 + 30);
        Init_Busy(0, 0);
        Init_Busy_Scale(x0 + 10, y0 + 32, x1 - 45, y0 + 44);
        // The pointer stays on the button row while printing (a range of
        // its own, given back at the end).
        Pop_Mouse_Move_Restriction(x0 + 5, y1 - 40, x1 - 5, y1 - 5);
        Activate_Screen_Care_Function(0);
        pxFlsh();
        shown = true;
    }
    // One poll: true when the user asked to cancel and confirmed it.
    bool cancelled() {
        if (!shown) return false;
        // The poll edits what was clicked and names it.
        if (Quick_Check_Prop_Sheet() != cancel) return false;
        return tell({"Der aktuelle Druckauftrag", "soll abgebrochen werden?"}, true) == 1;
    }
    void busy() {
        if (shown) Show_Busy(0, 0);
    }
    void progress(long done, long total) {
        if (!shown) return;
        Draw_Busy_Scale(int(std::min<long>(done, 0x7FFFFFFF)), int(std::min<long>(total, 0x7FFFFFFF)));
        pxFlsh();
    }
    void close() {
        if (!shown) return;
        Push_Mouse_Move_Restriction();
        Activate_Screen_Care_Function(1);
        Undefine_Prop_Sheet();
        pxFlsh();
        shown = false;
    }
};

void print_online(int device, int port) {
    // Queue entries already printed are of no more use; the others stay.
    drop_finished_entries(in_folder(folder_of(PRINT_SPOOL_FILE), std::string("#") + PRINT_PORTS[port].name + ".QUE"));
    std::string spool = PRINT_SPOOL_FILE;
    std::string native = plat_native(spool);
    OnlineSheet sheet;
    sheet.open(device);
    FILE* f = std::fopen(native.c_str(), "rb");
    if (!f) {
        tell({"Die Datei", spool.c_str(), CP850("kann nicht geöffnet werden!")});
    } else {
        if (port >= 0 && port <= 2 && g_statuses.empty()) BiosPrinterOpen(port);
        struct stat st;
        long total = fstat(fileno(f), &st) == 0 ? long(st.st_size) : 0;
        long step = std::max(1L, total / (300 - 20));
        long done = 0, shown = 0;
        int errors = 0;
        bool stop = false;
        char block[kBlock];
        while (!stop) {
            size_t n = std::fread(block, 1, sizeof block, f);
            if (n == 0) break;
            size_t off = 0;
            while (off < n && !stop) {
                int16_t written = 0;
                int status = port_write(port, block + off, int(n - off), &written);
                if (written > 0) {
                    off += size_t(written);
                    done += written;
                    errors = 0;
                    if (done - shown >= step) {
                        shown = done;
                        sheet.progress(done, total);
                    }
                } else {
                    sheet.busy();
                    Report_Printer_Status(status, &errors);
                    if (errors > 5) {
                        tell({"Der Druckauftrag", "wird abgebrochen."});
                        stop = true;
                    }
                }
                if (!stop && sheet.cancelled()) stop = true;
            }
        }
        std::fclose(f);
        // What the port still holds goes out before it is given back.
        if (port >= 0 && port <= 2 && g_statuses.empty()) BiosPrinterClose(port);
    }
    plat_fs_delete_file(native.c_str());
    sheet.close();
}

} // namespace

// ---- Hardware file -------------------------------------------------------------------

int Skip_Blank_Chars(FILE* f) {
    int c;
    while ((c = std::fgetc(f)) == ' ' || c == '\t' || c == '\r' || c == '\n') {
    }
    if (c != EOF) std::ungetc(c, f);
    return c;
}

int Read_Guillemet_Field(FILE* f, char* buffer, int size) {
    if (Skip_Blank_Chars(f) != 0xAE) return -1;
    std::fgetc(f);
    std::string text;
    int c;
    while ((c = std::fgetc(f)) != EOF && c != 0xAF)
        if (text.size() < 100) text += char(c);
    // Past the closing byte even for a longer text, so the next item is read
    // where it begins.
    size_t keep = size > 0 ? std::min(text.size(), size_t(size - 1)) : 0;
    if (buffer && size > 0) {
        std::memcpy(buffer, text.data(), keep);
        buffer[keep] = 0;
    }
    return int(keep);
}

int Read_Hardware_Definition() {
    const char* hard = QVEGetEnv("HARD");
    FILE* f = hard ? std::fopen(plat_native(hard).c_str(), "rb") : nullptr;
    if (!f) return 1;
    // Up to and including the line that opens the section.
    std::string line;
    bool found = false;
    for (int c; !found && (c = std::fgetc(f)) != EOF;) {
        if (c != '\n') {
            line += char(c);
            continue;
        }
        found = line.compare(0, 9, "PARSERHRD") == 0;
        line.clear();
    }
    if (!found && line.compare(0, 9, "PARSERHRD") == 0) found = true;
    // Read into copies: a section cut short leaves the tables as they were.
    PRINT_PORT ports[PRINT_PORT_COUNT];
    PRINT_DEVICE devices[PRINT_DEVICE_COUNT];
    std::copy(PRINT_PORTS, PRINT_PORTS + PRINT_PORT_COUNT, ports);
    std::copy(PRINT_DEVICES, PRINT_DEVICES + PRINT_DEVICE_COUNT, devices);
    bool ok = found;
    for (int i = 0; ok && i < PRINT_PORT_COUNT; ++i) {
        for (int k = 0; ok && k < 5; ++k) ok = std::fscanf(f, "%d", &ports[i].settings[k]) == 1;
        ports[i].defined = 1;
    }
    for (int i = 0; ok && i < PRINT_DEVICE_COUNT; ++i) {
        PRINT_DEVICE& d = devices[i];
        ok = Read_Guillemet_Field(f, d.text1, sizeof d.text1) >= 0 &&
             Read_Guillemet_Field(f, d.text2, sizeof d.text2) >= 0 &&
             std::fscanf(f, "%d%d", &d.number, &d.port) == 2;
        // A port number outside the table prints nowhere.
        if (ok && (d.port < -1 || d.port >= PRINT_PORT_COUNT)) d.port = PRINT_PORT_NONE;
    }
    std::fclose(f);
    if (ok) {
        std::copy(ports, ports + PRINT_PORT_COUNT, PRINT_PORTS);
        std::copy(devices, devices + PRINT_DEVICE_COUNT, PRINT_DEVICES);
    }
    return 0;
}

// ---- The print ----------------------------------------------------------------------------

void Next_Spool_Name() {
    const char* home = QVEGetEnv("HOME");
    std::string h = home ? home : "";
    if (!KVL_Free_Spool_Name(h.c_str(), PRINT_SPOOL_FILE, sizeof PRINT_SPOOL_FILE)) PRINT_SPOOL_FILE[0] = 0;
}

int Write_Print_Job(int device, const char* list_path) {
    const char* temp = QVEGetEnv("TEMP");
    std::string job = in_folder(temp ? temp : "", "#PRINT.JOB");
    char colours[200];
    KVL_Job_Colour_Line(colours, sizeof colours);
    char def[32];
    std::snprintf(def, sizeof def, "PRN%d_WIN.DEF\n", device + 1);
    std::string text = std::string(colours) + "1 0 255\n$PRNTWIN.DEF\n\xAEWindows-Drucker\xAF\n" + def +
                       "0000\nQVE Kalmwerk\nWINSPOOL 0 0 0 0 0\n" + PRINT_SPOOL_FILE + "\n1\n" +
                       (list_path ? list_path : "") + "\n";
    // Never through a link, never over a job someone else put there since
    // the busy check.
    int fd = temp ? ::open(plat_native(job).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600) : -1;
    bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) {
        if (fd >= 0) plat_fs_delete_file(plat_native(job).c_str());
        tell({"Sorry:", CP850("Kann die temporäre"), "Drucksteuerdatei", CP850("nicht öffnen.")});
        return 0;
    }
    return 1;
}

const char* Report_Printer_Status(int status, int* errors) {
    if (status & 0x01) return nullptr;
    if ((status & 0xB9) == 0x90) return nullptr;
    const char* message = nullptr;
    switch (status & 0xF9) {
    case 0x08:
    case 0x18: message = CP850("Der Drucker ist nicht empfangsbereit!"); break;
    case 0x28:
    case 0x38: message = "Der Drucker hat kein Papier!"; break;
    case 0x30:
    case 0xB0:
    case 0xB8: message = "Der Drucker ist nicht korrekt angeschlossen!"; break;
    case 0x48:
    case 0xC8: message = "Der Drucker ist nicht angeschaltet!"; break;
    default: return nullptr;
    }
    tell({" ", message, " "});
    if (errors) ++*errors;
    return message;
}

void Print_Spool_File(int device) {
    if (device < 0 || device >= PRINT_DEVICE_COUNT) return;
    int port = PRINT_DEVICES[device].port;
    if (port < 0 || port >= PRINT_PORT_COUNT) port = PRINT_PORT_NONE;
    char job[261];
    int16_t state = 0, percent = 0;
    // A device with a job queues; one without (or no job device at all, as
    // for "kein") prints at once.
    if (GetJobState(PRINT_PORTS[port].name, job, sizeof job, &state, &percent) == 0)
        queue_spool_file(port);
    else
        print_online(device, port);
}

void Submit_Print_Job(const char* list_path) {
    // The job, the spool file and the print manager's place: without one of
    // them nothing is started (a bare "Druckhof" would be looked for along
    // the search path).
    std::string exec;
    for (const char* name : {"EXEC", "TEMP", "HOME"}) {
        const char* v = QVEGetEnv(name);
        if (!v || !*v) {
            std::string line = std::string("Die Umgebungsvariable ") + name + " ist nicht gesetzt.";
            tell({"Sorry:", line.c_str(), CP850("Die Druckliste wird nicht übergeben.")});
            return;
        }
        if (name[0] == 'E') exec = v;
    }
    if (!Check_Print_Manager_Busy()) return;
    if (!g_hardware_read) {
        g_hardware_read = true;
        if (Read_Hardware_Definition() != 0) {
            std::printf("Die Hardware-Definitionsdatei\n");
            std::printf("%s", CP850("kann nicht geöffnet werden!\n\n"));
        }
    }
    Next_Spool_Name();
    if (!PRINT_SPOOL_FILE[0]) {
        tell({"Sorry:", CP850("Kein Name für die Druckdatei frei.")});
        return;
    }
    if (!Write_Print_Job(0, list_path)) return;
    const bool frame = QVEFrameHandle() != nullptr;
    if (frame && !g_message) {
        Init_Message();
        Fill_Message(" ");
        Fill_Message("         Die Druckseite");
        Fill_Message("         wird gesetzt  ");
        Fill_Message(" ");
        Set_Message_Symbol(5, 1, 15, 15);
        Show_Message();
        pxFlsh();
    }
    std::fflush(nullptr);
    std::string program = in_folder(exec, "Druckhof");
    char* argv[] = {program.data(), nullptr};
    int started = QVESpawnv(QVE_SPAWN_WAIT, program.c_str(), argv);
    if (frame && !g_message) Quit_Message();
    if (started == QVE_SPAWN_FAILED) {
        // Nobody takes the job: it must not stand for a busy print manager.
        const char* temp = QVEGetEnv("TEMP");
        plat_fs_delete_file(plat_native(in_folder(temp ? temp : "", "#PRINT.JOB")).c_str());
        tell({"Sorry:", "Der Veriduvavara", "kann nicht gestartet werden!"});
        return;
    }
    if (exists(PRINT_SPOOL_FILE)) Print_Spool_File(0);
}

// ---- Seams -----------------------------------------------------------------------------

PRINT_MESSAGE_FCT Set_Print_Message_Function(PRINT_MESSAGE_FCT fct) {
    PRINT_MESSAGE_FCT old = g_message;
    g_message = fct;
    return old;
}

void Set_Print_Port_Statuses(const int* statuses, int count) {
    g_statuses.assign(statuses, statuses + std::max(count, 0));
    g_status_next = 0;
}

void Reset_Print_Tables() {
    g_hardware_read = false;
    std::copy(kDefaultPorts, kDefaultPorts + PRINT_PORT_COUNT, PRINT_PORTS);
    std::copy(kDefaultDevices, kDefaultDevices + PRINT_DEVICE_COUNT, PRINT_DEVICES);
    PRINT_SPOOL_FILE[0] = 0;
}
