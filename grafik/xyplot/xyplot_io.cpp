// The x/y plot object and its #SHOWXYPLOT block: reading, writing, replacing
// and freeing. All stream operations go through the client I/O hook table.
#include "kvltext.h"
#include "qvestdio.h"
#include "xyplot.h"
#include "xyplot_int.h"

#include <cstdlib>
#include <cstring>

namespace {

// ---- freeing ------------------------------------------------------------------------------

void free_header(XYPLOT_HEADER_LINES* h) {
    if (h->lines) {
        // The three groups lie one after the other in a single array, so the sum of the counts
        // covers every string. group2 and group3 only point into that array and must not be freed
        // themselves.
        const long n = long(h->count[0]) + h->count[1] + h->count[2];
        for (long i = 0; i < n; ++i)
            std::free(h->lines[i]);
        std::free(h->lines);
    }
    *h = XYPLOT_HEADER_LINES{};
}

// Releases what a frame owns but not the frame record, which is an element of the plot's frames
// array. nPlots must not exceed the number of curves actually held, since each one below it is
// dereferenced.
void free_frame(XYPLOT_FRAME* f) {
    free_header(&f->header);
    if (f->curves) {
        for (int c = 0; c < f->nPlots; ++c) {
            free_header(&f->curves[c].header);
            std::free(f->curves[c].values);
        }
        std::free(f->curves);
    }
    f->curves = nullptr;
}

// ---- reading ------------------------------------------------------------------------------

// Arrays are sized from counts the block states; they grow as the records
// actually arrive, so a count the stream cannot back costs no more memory
// than what was read.
template <class T> bool reserve(T** array, long* capacity, long needed) {
    // Capacity starts at 16 and doubles: asking for a 17th element grows it to 32.
    if (needed <= *capacity) return true;
    long cap = *capacity ? *capacity : 16;
    while (cap < needed)
        cap *= 2;
    void* p = std::realloc(*array, size_t(cap) * sizeof(T));
    // A failed realloc leaves the old block alive, and neither the pointer nor the capacity has
    // changed, so the caller can still free what it holds.
    if (!p) return false;
    // Only the new tail is cleared. The zeroes matter: a record that is counted but only partly
    // read then has null pointers, which the freeing code accepts.
    std::memset(static_cast<T*>(p) + *capacity, 0, size_t(cap - *capacity) * sizeof(T));
    *array = static_cast<T*>(p);
    *capacity = cap;
    return true;
}

// The header is filled in only once all its strings have arrived. After a failure it is unchanged
// and owns nothing, because the strings read so far are freed here.
bool read_header(FILE* s, XYPLOT_HEADER_LINES* h) {
    int n[3];
    if (QVE_STDIO_FCT->fscanf(s, " %d%d%d", &n[0], &n[1], &n[2]) != 3) return false;
    if (n[0] < 0 || n[1] < 0 || n[2] < 0) return false;
    MT_Next_Inputline(s);
    const long total = long(n[0]) + n[1] + n[2];
    if (total == 0) return true;
    long cap = 0;
    char** lines = nullptr;
    for (long i = 0; i < total; ++i) {
        char* line = MT_Next_String(s);
        // The current string is not in the array yet, so it is freed separately from the k < i
        // ones.
        if (!line || !reserve(&lines, &cap, i + 1)) {
            std::free(line);
            for (long k = 0; k < i; ++k)
                std::free(lines[k]);
            std::free(lines);
            return false;
        }
        lines[i] = line;
    }
    h->count[0] = n[0], h->count[1] = n[1], h->count[2] = n[2];
    h->lines = lines;
    // With counts 2, 1 and 3 there are six strings: group2 starts at index 2 and group3 at index
    // 3.
    h->group2 = lines + n[0];
    h->group3 = lines + n[0] + n[1];
    return true;
}

// Each curve has two values per segment, so 3 segments mean 6 floats. The buffer is handed over
// only when complete; with no segments the pointer stays as it was.
bool read_values(FILE* s, int n_segments, float** out) {
    if (n_segments == 0) return true;
    const long n = 2L * n_segments;
    float* v = static_cast<float*>(std::malloc(size_t(n) * sizeof(float)));
    if (!v) return false;
    for (long i = 0; i < n; ++i)
        if (QVE_STDIO_FCT->fscanf(s, " %f", &v[i]) != 1) {
            std::free(v);
            return false;
        }
    *out = v;
    return true;
}

bool read_frame(FILE* s, int n_segments, XYPLOT_FRAME* f) {
    if (!read_header(s, &f->header)) return false;
    // %i also accepts hexadecimal and octal, so a type given as 0x10 reads as 16, while the curve
    // count is decimal only.
    if (QVE_STDIO_FCT->fscanf(s, " %i %d", &f->type, &f->nPlots) != 2) return false;
    if (QVE_STDIO_FCT->fscanf(s, " %f %f", &f->minvalue, &f->maxvalue) != 2) return false;
    if (f->nPlots <= 0) return true;
    const int wanted = f->nPlots;
    f->nPlots = 0; // counts the curves held so far, so a failure frees exactly those
    long cap = 0;
    for (int c = 0; c < wanted; ++c) {
        if (!reserve(&f->curves, &cap, c + 1)) return false;
        XYPLOT_CURVE* cv = &f->curves[c];
        // Counted before its contents are read, so that free_frame also releases a curve whose
        // header arrived but whose values did not.
        f->nPlots = c + 1;
        if (!read_header(s, &cv->header)) return false;
        if (QVE_STDIO_FCT->fscanf(s, " %i", &cv->type) != 1) return false;
        if (!read_values(s, n_segments, &cv->values)) return false;
    }
    return true;
}

bool read_body(FILE* s, XYPLOT* p) {
    char mark[2] = {0};
    if (QVE_STDIO_FCT->fscanf(s, " %1s", mark) != 1) return false;
    // The title line is optional: the block may also start directly with the header counts.
    if (mark[0] == '#') {
        char word[20] = {0};
        if (QVE_STDIO_FCT->fscanf(s, " %19s", word) != 1) return false;
        if (std::strcmp(word, "SHOWXYPLOT") != 0) return false;
        MT_Next_Inputline(s);
    } else {
        // This character is already the first digit of the header counts, so it has to go back
        // before read_header parses them.
        QVE_STDIO_FCT->ungetc(static_cast<unsigned char>(mark[0]), s);
    }
    if (!read_header(s, &p->header)) return false;
    if (QVE_STDIO_FCT->fscanf(s, " %i %f %f %f", &p->plotType, &p->printSizes[0], &p->printSizes[1],
                              &p->printSizes[2]) != 4)
        return false;
    int n_segments = 0;
    if (QVE_STDIO_FCT->fscanf(s, " %d %f %f", &n_segments, &p->minparam, &p->maxparam) != 3)
        return false;
    if (n_segments < 0) return false;
    long cap = 0;
    for (int i = 0; i < n_segments; ++i) {
        if (!reserve(&p->segments, &cap, i + 1)) return false;
        XYPLOT_SEGMENT* g = &p->segments[i];
        if (QVE_STDIO_FCT->fscanf(s, " %d %f %d %f", &g->nr1, &g->param1, &g->nr2, &g->param2) != 4)
            return false;
        // nSegments rises only after a complete record; a segment owns no memory, so a partly read
        // one needs no cleanup.
        p->nSegments = i + 1;
    }
    int n_frames = 0;
    if (QVE_STDIO_FCT->fscanf(s, " %i %d", &p->options, &n_frames) != 2) return false;
    if (n_frames < 0) return false;
    // The frames array starts out empty. Keeping the segments' capacity would make reserve report
    // room that was never allocated.
    cap = 0;
    for (int i = 0; i < n_frames; ++i) {
        if (!reserve(&p->frames, &cap, i + 1)) return false;
        // Counted first, so that a frame failing halfway is still freed by xyplotFreeContents.
        p->nFrames = i + 1;
        if (!read_frame(s, p->nSegments, &p->frames[i])) return false;
    }
    p->rows = p->nFrames;
    return true;
}

// ---- writing ------------------------------------------------------------------------------

bool write_header(FILE* s, const XYPLOT_HEADER_LINES* h) {
    if (QVE_STDIO_FCT->fprintf(s, "%d %d %d\n", h->count[0], h->count[1], h->count[2]) < 0)
        return false;
    const long n = long(h->count[0]) + h->count[1] + h->count[2];
    for (long i = 0; i < n; ++i) {
        // A missing line is written as the marker alone: it reads back empty.
        const char* line = h->lines ? h->lines[i] : nullptr;
        if (QVE_STDIO_FCT->fprintf(s, " %s\n", line ? line : "") < 0) return false;
    }
    return true;
}

// The order of the fields must match read_body, which finds them by position alone.
bool write_body(FILE* s, const XYPLOT* p) {
    auto& io = *QVE_STDIO_FCT;
    if (io.fprintf(s, "\n#SHOWXYPLOT\n") < 0) return false;
    if (!write_header(s, &p->header)) return false;
    // Two decimals are kept here: a size of 1.234 is written as 1.23.
    if (io.fprintf(s, "%d %.2f %.2f %.2f\n", p->plotType, double(p->printSizes[0]),
                   double(p->printSizes[1]), double(p->printSizes[2])) < 0)
        return false;
    if (io.fprintf(s, "%d %.6e %.6e\n", p->nSegments, double(p->minparam), double(p->maxparam)) < 0)
        return false;
    for (int i = 0; i < p->nSegments; ++i) {
        const XYPLOT_SEGMENT& g = p->segments[i];
        if (io.fprintf(s, " %d %.6e %d %.6e\n", g.nr1, double(g.param1), g.nr2, double(g.param2)) <
            0)
            return false;
    }
    if (io.fprintf(s, "%d %d\n", p->options, p->nFrames) < 0) return false;
    for (int i = 0; i < p->nFrames; ++i) {
        const XYPLOT_FRAME& f = p->frames[i];
        if (!write_header(s, &f.header)) return false;
        if (io.fprintf(s, "%d %d\n", f.type, f.nPlots) < 0) return false;
        if (io.fprintf(s, "%.6e %.6e\n", double(f.minvalue), double(f.maxvalue)) < 0) return false;
        for (int c = 0; c < f.nPlots && f.curves; ++c) {
            const XYPLOT_CURVE& cv = f.curves[c];
            if (!write_header(s, &cv.header)) return false;
            if (io.fprintf(s, "%d\n", cv.type) < 0) return false;
            for (long k = 0; cv.values && k < 2L * p->nSegments; ++k)
                if (io.fprintf(s, "%.6e\n", double(cv.values[k])) < 0) return false;
        }
    }
    return true;
}

bool valid(const XYPLOT* p) {
    return p && (p->state & XYPLOT_VALID);
}

// Sets the state outright, so a new record is valid but not shown.
void set_display_defaults(XYPLOT* p) {
    p->columns = 12;
    p->minLabelWidth = 0;
    p->firstColumn = 1;
    p->lastColumn = 12;
    p->middleBand = 0;
    p->axisBand = 32;
    p->state = XYPLOT_VALID;
}

} // namespace

void xyplotFreeContents(XYPLOT* p) {
    free_header(&p->header);
    std::free(p->segments);
    if (p->frames) {
        for (int i = 0; i < p->nFrames; ++i)
            free_frame(&p->frames[i]);
        std::free(p->frames);
    }
    // Clears up to the state field, which works only while all content fields stand before it.
    // With pointers and counts zeroed, a second call finds nothing to free.
    std::memset(static_cast<void*>(p), 0, XYPLOT_CONTENT_SIZE);
}

XYPLOT* newEmptyXYPlot() {
    // Zeroed memory is required: the reader may fail at any point, and xyplotFreeContents then
    // relies on unread pointers being null.
    auto* p = static_cast<XYPLOT*>(std::calloc(1, sizeof(XYPLOT)));
    if (!p) return nullptr;
    p->minparam = 0;
    p->maxparam = 1.0f;
    set_display_defaults(p);
    return p;
}

XYPLOT* readXYPlotFromFILE(FILE* stream) {
    if (!stream) return nullptr;
    XYPLOT* p = newEmptyXYPlot();
    if (!p) return nullptr;
    if (!read_body(stream, p)) {
        xyplotFreeContents(p);
        std::free(p);
        return nullptr;
    }
    return p;
}

int printXYPlot(FILE* stream, const XYPLOT* plot) {
    if (!stream || !plot) return 0;
    return write_body(stream, plot) ? 1 : 0;
}

int deleteXYPlot(XYPLOT* plot) {
    if (!valid(plot)) return 0;
    plot->state &= ~XYPLOT_SHOWN;
    xyplotFreeContents(plot);
    plot->state = 0;
    std::free(plot);
    return 1;
}

// Takes over source whatever the result, unless it is the target itself; the caller must not use
// or free it afterwards.
int assignXYPlot(XYPLOT* target, XYPLOT* source) {
    if (!valid(target) || !valid(source)) {
        if (source && source != target) {
            if (valid(source))
                deleteXYPlot(source);
            else {
                // An invalid record owns nothing we may trust; only the record goes.
                std::free(source);
            }
        }
        return 0;
    }
    // Swapping is pointless here, and the delete at the end would destroy the target.
    if (target == source) {
        if (target->state & XYPLOT_SHOWN) xyplotShowNewContents(target);
        return 1;
    }
    // The contents are swapped rather than copied, so each pointer keeps one owner. The target's
    // old contents end up in source and are freed with it, while the target's own state and window
    // stay in place.
    unsigned char keep[XYPLOT_CONTENT_SIZE];
    std::memcpy(keep, static_cast<void*>(target), XYPLOT_CONTENT_SIZE);
    std::memcpy(static_cast<void*>(target), static_cast<void*>(source), XYPLOT_CONTENT_SIZE);
    std::memcpy(static_cast<void*>(source), keep, XYPLOT_CONTENT_SIZE);
    // The window lies outside the swapped part, so these two entries are carried over by hand,
    // before the redraw below. In a freshly read record they are zero.
    target->window.area[10] = source->window.area[10];
    target->window.area[11] = source->window.area[11];
    if (target->state & XYPLOT_SHOWN) xyplotShowNewContents(target);
    source->state &= ~XYPLOT_SHOWN;
    deleteXYPlot(source);
    return 1;
}

int refreshXYPlot(XYPLOT* plot, FILE* stream) {
    if (!valid(plot)) return 0;
    // The whole block is read into a separate record first, so a failed read leaves the plot
    // untouched, although the stream has moved on.
    XYPLOT* fresh = readXYPlotFromFILE(stream);
    if (!fresh) return 0;
    return assignXYPlot(plot, fresh);
}
