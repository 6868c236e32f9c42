// The scene file <key>foto.inp and the scene lists (see scene.h).
#include "scene.h"

#include "settings.h"
#include "view.h"

#include "qvetext.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>

SCENE SCENE_DATA;
SCENE_REQUESTS SCENE_REQUEST;
// Stays 1 until a file with a valid first line has been read. After that the header can no longer
// change settings, window or eye, so a reload keeps what the user has set.
int SCENE_FIRST_READ = 1;
char COMPONENT_KEY[64];
void (*SCENE_RELOADED)() = nullptr;

namespace {

// The first point sets both corners. Starting from zeros instead would pull the origin into the
// box: x values 5 and 8 must give 5 to 8, not 0 to 8.
void widen_box(const double p[3]) {
    SCENE& s = SCENE_DATA;
    if (!s.box_set) {
        for (int k = 0; k < 3; ++k) s.box_min[k] = s.box_max[k] = p[k];
        s.box_set = 1;
        return;
    }
    for (int k = 0; k < 3; ++k) {
        if (p[k] < s.box_min[k]) s.box_min[k] = p[k];
        if (p[k] > s.box_max[k]) s.box_max[k] = p[k];
    }
}

// Walks the list in a loop and recurses for sub-faces alone, so the depth follows the nesting and
// not the number of faces. next is read before the face is deleted.
void free_faces(SCENE_FACE* f) {
    while (f) {
        SCENE_FACE* next = f->next;
        free_faces(f->sub_faces);
        delete[] f->vertices;
        delete f;
        f = next;
    }
}

bool starts(const char* line, const char* keyword) { return std::strncmp(line, keyword, std::strlen(keyword)) == 0; }

// Carries an eye position from the header to the end of Read_Scene_Path, where it is chosen over
// Default_Eye.
struct HEADER_VALUES {
    int eye_given = 0;
    double eye[3] = {0, 0, 0};
};

// One header line; the settings only on the first read.
void header_line(const char* line, HEADER_VALUES& hv) {
    // Tested before the first-read check so that a later file can still close the program.
    if (starts(line, "CloseWindow")) {
        SCENE_REQUEST.close_window = 1;
        return;
    }
    if (!SCENE_FIRST_READ) return;
    if (starts(line, "SetWindowTop")) {
        SCENE_REQUEST.window_top = 1;
    } else if (starts(line, "InitialWinSize")) {
        int w, h;
        if (std::sscanf(line + 14, "%d%d", &w, &h) == 2) {
            // The lower limits equal the smallest window size allowed in Run_Main_Sheet: a request
            // of 400 by 300 becomes 550 by 430.
            SCENE_REQUEST.window_w = w < 550 ? 550 : w;
            SCENE_REQUEST.window_h = h < 430 ? 430 : h;
        }
    } else if (starts(line, "BackgroundColor")) {
        int r, g, b;
        if (std::sscanf(line + 15, "%d%d%d", &r, &g, &b) == 3)
            PSET.background[0] = r, PSET.background[1] = g, PSET.background[2] = b;
    } else if (starts(line, "InitialEyePosition")) {
        double e[3];
        if (std::sscanf(line + 18, "%lf%lf%lf", &e[0], &e[1], &e[2]) == 3) {
            hv.eye_given = 1;
            std::memcpy(hv.eye, e, sizeof e);
        }
    } else if (starts(line, "InitialFrameSize")) {
        double m[4];
        const int n = std::sscanf(line + 16, "%lf%lf%lf%lf", &m[0], &m[1], &m[2], &m[3]);
        double* dest[4] = {&PSET.margin_top, &PSET.margin_bottom, &PSET.margin_left, &PSET.margin_right};
        // Fewer than four numbers are accepted: two of them set the top and bottom margins and
        // leave left and right alone. With no number at all, n is 0 or negative and nothing
        // changes.
        for (int i = 0; i < n; ++i) *dest[i] = m[i];
    } else if (starts(line, "RotationIncrement")) {
        double d;
        if (std::sscanf(line + 17, "%lf", &d) == 1) VIEW.rot_increment = d;
    } else if (starts(line, "RotationSpeed")) {
        int ms;
        // Limits the step time to 10 to 200 ms: 5 becomes 10 and 500 becomes 200.
        if (std::sscanf(line + 13, "%d", &ms) == 1) VIEW.rot_speed = ms < 10 ? 10 : ms > 200 ? 200 : ms;
    }
}

// A face record: normal and vertices, all of them read or the face is
// dropped (a short file must not leave garbage coordinates to draw).
bool read_face(FILE* f, int n, int a, int b) {
    if (n > SCENE_MAX_VERTICES) return false;
    double normal[3];
    if (std::fscanf(f, "%lf%lf%lf", &normal[0], &normal[1], &normal[2]) != 3) return false;
    // The vertices are read into an array of their own and the face is added after the last one,
    // so an incomplete record never gets into the scene list.
    SCENE_VERTEX* v = new (std::nothrow) SCENE_VERTEX[n]();
    if (!v) return false;
    for (int j = 0; j < n; ++j) {
        SCENE_VERTEX& x = v[j];
        if (std::fscanf(f, "%d%lf%lf%lf%lf%lf%lf", &x.edge, &x.p[0], &x.p[1], &x.p[2], &x.n[0], &x.n[1], &x.n[2]) !=
            7) {
            delete[] v;
            return false;
        }
        Normalize_Vector(&x.n[0], &x.n[1], &x.n[2]);
    }
    SCENE_FACE* face = Add_Face(n, a, b);
    if (!face) {
        delete[] v;
        return false;
    }
    // Add_Face has allocated an empty array; it is replaced by the one just read, which from here
    // on belongs to the face and is released by free_faces.
    delete[] face->vertices;
    face->vertices = v;
    std::memcpy(face->normal, normal, sizeof normal);
    Normalize_Vector(&face->normal[0], &face->normal[1], &face->normal[2]);
    double lo[3], hi[3];
    // The centre is the middle of the face's bounding box, not the mean of its vertices: x values
    // 0, 0 and 10 give 5.
    for (int k = 0; k < 3; ++k) lo[k] = hi[k] = v[0].p[k];
    for (int j = 0; j < n; ++j) {
        widen_box(v[j].p);
        for (int k = 0; k < 3; ++k) {
            if (v[j].p[k] < lo[k]) lo[k] = v[j].p[k];
            if (v[j].p[k] > hi[k]) hi[k] = v[j].p[k];
        }
    }
    for (int k = 0; k < 3; ++k) face->centre[k] = (lo[k] + hi[k]) / 2;
    return true;
}

bool read_picture(FILE* f) {
    char name[256];
    if (Read_Guillemet_Token(f, name) <= 0) return false;
    int r[6], c[3];
    double p[3];
    if (std::fscanf(f, "%d%d%d%d%d%d", &r[0], &r[1], &r[2], &r[3], &r[4], &r[5]) != 6) return false;
    if (std::fscanf(f, "%d%d%d%lf%lf%lf", &c[0], &c[1], &c[2], &p[0], &p[1], &p[2]) != 6) return false;
    // Added after all numbers have been read, so a short record leaves no half-filled picture in
    // the list. The box below grows by the picture's single point in space, not by its size in
    // pixels.
    SCENE_PICTURE* pic = Add_Picture(name);
    if (!pic) return false;
    std::memcpy(pic->src, r, sizeof pic->src);
    pic->anchor[0] = r[4], pic->anchor[1] = r[5];
    std::memcpy(pic->transparent, c, sizeof c);
    std::memcpy(pic->p, p, sizeof p);
    widen_box(p);
    return true;
}

bool read_line(FILE* f, int a) {
    int c[3];
    double p[6];
    if (std::fscanf(f, "%d%d%d", &c[0], &c[1], &c[2]) != 3) return false;
    if (std::fscanf(f, "%lf%lf%lf%lf%lf%lf", &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]) != 6) return false;
    SCENE_LINE* l = Add_Line();
    if (!l) return false;
    // The record's second number becomes the depth cue. The third is not passed in, as lines have
    // no use for it.
    l->depth_cue = a;
    std::memcpy(l->color, c, sizeof c);
    std::memcpy(l->p0, p, 3 * sizeof(double));
    std::memcpy(l->p1, p + 3, 3 * sizeof(double));
    widen_box(l->p0);
    widen_box(l->p1);
    return true;
}

bool read_label(FILE* f, int a, int b) {
    char text[256];
    if (Read_Guillemet_Token(f, text) <= 0) return false;
    int c[3];
    double p[3];
    if (std::fscanf(f, "%d%d%d", &c[0], &c[1], &c[2]) != 3) return false;
    if (std::fscanf(f, "%lf%lf%lf", &p[0], &p[1], &p[2]) != 3) return false;
    SCENE_LABEL* l = Add_Label(text);
    if (!l) return false;
    l->font = a, l->bold = b;
    std::memcpy(l->color, c, sizeof c);
    std::memcpy(l->p, p, sizeof p);
    widen_box(p);
    return true;
}

// The size of the scene file at the previous idle pass (-1: none seen),
// and the size and time of a file that was no scene file.
long long g_seen_size = -1;
long long g_refused_size = -1;
long long g_refused_time = 0;

} // namespace

void Normalize_Vector(double* x, double* y, double* z) {
    const double len = std::sqrt(*x * *x + *y * *y + *z * *z);
    // A zero vector stays as it is, which avoids a division by zero. Otherwise (3, 4, 0) becomes
    // (0.6, 0.8, 0).
    if (len == 0) return;
    *x /= len, *y /= len, *z /= len;
}

// Appends at the tail, so the list keeps the order of the file. A count below 1 or a failed
// allocation gives nullptr, and the list is then unchanged.
SCENE_FACE* Add_Face(int count, int material, int kind) {
    if (count < 1) return nullptr;
    SCENE_FACE* f = new (std::nothrow) SCENE_FACE();
    if (!f) return nullptr;
    f->vertices = new (std::nothrow) SCENE_VERTEX[count]();
    if (!f->vertices) {
        delete f;
        return nullptr;
    }
    f->count = count, f->material = material, f->kind = kind;
    SCENE& s = SCENE_DATA;
    if (s.faces_tail) s.faces_tail->next = f;
    else s.faces = f;
    s.faces_tail = f;
    ++s.face_count;
    return f;
}

SCENE_LINE* Add_Line() {
    SCENE_LINE* l = new (std::nothrow) SCENE_LINE();
    if (!l) return nullptr;
    SCENE& s = SCENE_DATA;
    if (s.lines_tail) s.lines_tail->next = l;
    else s.lines = l;
    s.lines_tail = l;
    return l;
}

SCENE_PICTURE* Add_Picture(const char* file) {
    if (!file || !*file) return nullptr;
    SCENE_PICTURE* p = new (std::nothrow) SCENE_PICTURE();
    if (!p) return nullptr;
    // The picture gets its own copy of the name. strdup allocates with malloc, so Free_Scene
    // releases it with free and not with delete; the label text is handled the same way.
    p->file = strdup(file);
    if (!p->file) {
        delete p;
        return nullptr;
    }
    SCENE& s = SCENE_DATA;
    if (s.pictures_tail) s.pictures_tail->next = p;
    else s.pictures = p;
    s.pictures_tail = p;
    return p;
}

SCENE_LABEL* Add_Label(const char* text) {
    if (!text || !*text) return nullptr;
    SCENE_LABEL* l = new (std::nothrow) SCENE_LABEL();
    if (!l) return nullptr;
    l->text = strdup(text);
    if (!l->text) {
        delete l;
        return nullptr;
    }
    SCENE& s = SCENE_DATA;
    if (s.labels_tail) s.labels_tail->next = l;
    else s.labels = l;
    s.labels_tail = l;
    return l;
}

void Free_Scene() {
    // The draw tree is released before the scene lists are taken apart.
    Free_Draw_Tree();
    SCENE& s = SCENE_DATA;
    free_faces(s.faces);
    for (SCENE_LINE* l = s.lines; l;) {
        SCENE_LINE* n = l->next;
        delete l;
        l = n;
    }
    for (SCENE_PICTURE* p = s.pictures; p;) {
        SCENE_PICTURE* n = p->next;
        std::free(p->file);
        delete p;
        p = n;
    }
    for (SCENE_LABEL* l = s.labels; l;) {
        SCENE_LABEL* n = l->next;
        std::free(l->text);
        delete l;
        l = n;
    }
    // Also clears the tail pointers, the face count and box_set. Without this the next Add_ call
    // would link to a deleted element, and the box would still include the old scene.
    s = SCENE{};
}

void Default_Eye(double eye[3]) {
    const SCENE& s = SCENE_DATA;
    const double dx = s.box_max[0] - s.box_min[0], dy = s.box_max[1] - s.box_min[1],
                 dz = s.box_max[2] - s.box_min[2];
    // Starts at twice the box diagonal and moves further away when the ground plan is small
    // against it. A cube has h of about 0.41 d and gets no factor. A box of 10 x 10 x 100 has d of
    // about 202 and h of about 14, which is 0.07 d, so d becomes about 1212.
    double d = 2 * std::sqrt(dx * dx + dy * dy + dz * dz);
    const double h = std::sqrt(dx * dx + dy * dy);
    if (h < 0.05 * d) d *= 12;
    else if (h < 0.15 * d) d *= 6;
    else if (h < 0.35 * d) d *= 2;
    // The eye is placed relative to the target, so VIEW.target must already be the centre of the
    // new box.
    const double* t = VIEW.target;
    eye[0] = t[0] - d;
    eye[1] = t[1] + 1.5 * d;
    eye[2] = t[2] - 0.5 * d;
}

int Read_Scene_Path(const char* path) {
    FILE* f = std::fopen(path, "r");
    if (!f) return 0;
    // Taken from the open file and not from the path, so that the comparison before the removal
    // can tell whether the path still leads to the file that was read.
    struct stat read_file {};
    const bool known = ::fstat(fileno(f), &read_file) == 0;
    char line[256];
    int version = 0;
    // A file without "Foto" and a number is refused before anything is changed, and it stays on
    // the disk. Poll_Scene_File recognises the refusal by that.
    if (!std::fgets(line, sizeof line, f) || std::sscanf(line, "Foto %d", &version) != 1) {
        std::fclose(f);
        return 0;
    }
    // A first line longer than the buffer: drop its rest.
    if (!std::strchr(line, '\n')) Skip_Rest_of_Line(f);
    // Requests belong to one file; without the reset a CloseWindow from an earlier file would
    // still count.
    SCENE_REQUEST = SCENE_REQUESTS{};
    HEADER_VALUES hv;
    // Files of version 1 have no header lines: their records begin right after the first line.
    if (version > 1) {
        bool ended = false;
        while (std::fgets(line, 255, f)) {
            const bool whole = std::strchr(line, '\n') != nullptr;
            if (starts(line, "StartData")) {
                if (!whole) Skip_Rest_of_Line(f);
                ended = true;
                break;
            }
            header_line(line, hv);
            // Drops the rest of an overlong line, which would otherwise be read as a header line
            // of its own.
            if (!whole) Skip_Rest_of_Line(f);
        }
        (void)ended; // at the end of the file no records follow anyway
    }
    int faces = 0;
    for (;;) {
        int code, a, b;
        if (std::fscanf(f, "%d%d%d", &code, &a, &b) != 3) break;
        bool ok = false;
        // A positive first number is the vertex count, so 4 begins a face with four corners;
        // negative numbers name the other records. An unknown code or a failed record ends the
        // reading, because the start of the next record can no longer be found. What was read
        // before it is kept.
        if (code >= 1) {
            ok = read_face(f, code, a, b);
            if (ok) ++faces;
        } else if (code == -11) {
            ok = read_picture(f);
        } else if (code == -12) {
            ok = read_line(f, a);
        } else if (code == -13) {
            ok = read_label(f, a, b);
        }
        if (!ok) break;
    }
    std::fclose(f);
    // The program that writes the descriptions may have put a newer one in
    // its place meanwhile (renamed over it): that one stays for the next look.
    struct stat now {};
    if (!known || (::stat(path, &now) == 0 && now.st_ino == read_file.st_ino && now.st_dev == read_file.st_dev))
        std::remove(path);
    const SCENE& s = SCENE_DATA;
    // Has to come before Default_Eye, which measures from this target. A scene without points
    // keeps the previous target.
    if (s.box_set)
        for (int k = 0; k < 3; ++k) VIEW.target[k] = (s.box_min[k] + s.box_max[k]) / 2;
    if (SCENE_FIRST_READ) {
        if (hv.eye_given) std::memcpy(VIEW.eye, hv.eye, sizeof hv.eye);
        else Default_Eye(VIEW.eye);
        SCENE_FIRST_READ = 0;
    }
    return faces;
}

int Read_Scene_File() {
    const std::string path = std::string(COMPONENT_KEY) + "foto.inp";
    return Read_Scene_Path(path.c_str());
}

// Idle function of the main sheet. A file first seen with 500 bytes is just noted; if the next
// pass finds 500 again it is loaded, but if it finds 700 the wait starts over. Returns 1 when a
// load was tried.
int Poll_Scene_File() {
    const std::string path = std::string(COMPONENT_KEY) + "foto.inp";
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        // Forgets the size when the file is gone, so the next file has to stand still for a pass
        // of its own.
        g_seen_size = -1;
        return 0;
    }
    const long long size = st.st_size;
    const long long time = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    if (size == g_refused_size && time == g_refused_time) return 0;
    // A writer that is still writing makes the file grow: take it only when
    // its size stood still over one idle pass.
    if (size != g_seen_size) {
        g_seen_size = size;
        return 0;
    }
    g_seen_size = -1;
    // The old lists must be emptied first, since reading appends to them.
    Free_Scene();
    Read_Scene_File();
    if (::stat(path.c_str(), &st) == 0) {
        // Not a scene file: it stays; look at it again only once it changed.
        g_refused_size = size;
        // These are the values from before the reading, so a newer file renamed into place
        // meanwhile normally differs in its time and is still picked up.
        g_refused_time = time;
    }
    if (SCENE_RELOADED) SCENE_RELOADED();
    return 1;
}
