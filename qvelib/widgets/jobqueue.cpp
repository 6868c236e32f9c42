// Job queues: the devices that have a queue form a ring that DoNextJob walks
// round, one step per turn. A device's current job comes from the head of
// its queue file and, when finished, is blanked there in place.
//
// The paths in queue and job files decide what is read and deleted, and
// anyone who can write the queue could name any file: a path is taken only
// when it names a regular file (not a link) directly in the desk's SPOOL
// folder, where the producers write them.
#include "job_int.h"

#include "plat/env.h"
#include "plat/path.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

JOB_DEVICE* g_head = nullptr;   // the first device put into the ring
JOB_DEVICE* g_cursor = nullptr; // whose turn is next
int16_t g_queues = 0;
int16_t g_active = 0;
int32_t g_on = 1;

constexpr int k_token = 127;

// An absolute Linux path for a system path (relative: from the current
// folder).
std::string absolute(const char* syspath) {
    std::string native = plat_native(syspath);
    if (!native.empty() && native[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) native = std::string(cwd) + "/" + native;
    }
    return plat_path_normalize(native);
}

bool regular_file(const std::string& path, bool links_too) {
    struct stat st;
    int r = links_too ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
    return r == 0 && S_ISREG(st.st_mode);
}

// True when the path names a regular file directly in the desk's SPOOL
// folder (or, when it need not exist, nothing yet).
bool in_spool(const std::string& path, bool must_exist = true) {
    std::string home = plat_env_str("HOME");
    if (home.empty()) return false;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 ? !S_ISREG(st.st_mode) : must_exist || errno != ENOENT)
        return false;
    char spool[PATH_MAX], folder[PATH_MAX];
    // A file right under the root lies in "/" itself.
    const std::string dir = path.substr(0, path.rfind('/'));
    if (!realpath((plat_native(home) + "/SPOOL").c_str(), spool)) return false;
    if (!realpath(dir.empty() ? "/" : dir.c_str(), folder)) return false;
    return std::strcmp(spool, folder) == 0;
}

// The next white-space separated token of at most 127 characters: 1 and the
// token, 0 at the end, -1 for a longer one.
int read_token(FILE* f, char out[k_token + 1]) {
    if (std::fscanf(f, " %127s", out) != 1) return 0;
    int c = std::fgetc(f);
    if (c == EOF) return 1;
    std::ungetc(c, f);
    return std::isspace(c) ? 1 : -1;
}

void release(JOB_ENTRY* job) {
    if (!job) return;
    std::free(job->name);
    std::free(job->source);
    std::free(job->buffer);
    std::free(job->extra);
    std::free(job);
}

// Takes the device's next job from the head of its queue.
int take_next(JOB_DEVICE* d) {
    if (!d->queue) return 0;
    FILE* q = std::fopen(plat_native(d->queue).c_str(), "r");
    if (!q) return 5;
    char token[k_token + 1];
    int got = read_token(q, token);
    std::fclose(q);
    if (got <= 0) return 5;
    std::string name = absolute(token);
    if (!regular_file(name, true)) return 1;
    if (!in_spool(name)) return 5;
    JOB_ENTRY* job = static_cast<JOB_ENTRY*>(std::calloc(1, sizeof(JOB_ENTRY)));
    if (!job) return 4;
    job->name = strdup(name.c_str());
    job->device = d;
    if (!job->name) {
        release(job);
        return 4;
    }
    FILE* jf = std::fopen(name.c_str(), "r");
    if (!jf) {
        release(job);
        return 5;
    }
    int action = 0;
    int r = 0;
    if (std::fscanf(jf, " %i", &action) != 1) r = 5;
    job->action = int16_t(action);
    if (r == 0 && (action & JOB_HAS_SOURCE)) {
        char src[k_token + 1];
        std::string source;
        if (read_token(jf, src) != 1 || !in_spool(source = absolute(src), false)) r = 5;
        else if (!(job->source = strdup(source.c_str()))) r = 4;
    }
    if (r == 0 && d->params) {
        r = d->params(job->source, jf, job);
        if (!Job_Failed(r)) r = 0;
    }
    std::fclose(jf);
    if (r != 0) {
        release(job);
        return r;
    }
    d->job = job;
    if (job->action & JOB_HAS_SOURCE) {
        FILE* s = std::fopen(job->source, "rb");
        long size = -1;
        if (s && std::fseek(s, 0, SEEK_END) == 0) size = std::ftell(s);
        if (s) std::fclose(s);
        if (size < 0 || size > INT32_MAX) {
            job->state |= JOB_UNREADABLE;
            return 5;
        }
        job->total = int32_t(size);
    }
    job->state |= JOB_RUNNING;
    job->counted = true;
    ++g_active;
    r = d->start ? d->start(job) : 0;
    if (Job_Failed(r)) {
        if (d->end) d->end(job);
        job->state &= ~JOB_RUNNING;
        job->counted = false;
        --g_active;
        return r;
    }
    return 0;
}

// Blanks the job's token at the head of the queue file.
void blank_in_queue(JOB_DEVICE* d, const JOB_ENTRY* job) {
    FILE* q = std::fopen(plat_native(d->queue).c_str(), "r+");
    if (!q) return;
    int c;
    while ((c = std::fgetc(q)) != EOF && std::isspace(c)) {
    }
    if (c != EOF) {
        std::ungetc(c, q);
        long p = std::ftell(q);
        char token[k_token + 1];
        int got = read_token(q, token);
        long e = std::ftell(q);
        if (got == 1 && e > p && absolute(token) == job->name && std::fseek(q, p, SEEK_SET) == 0)
            std::fprintf(q, "%*c", int(e - p), ' ');
    }
    std::fclose(q);
}

void finish(JOB_DEVICE* d, int mask) {
    JOB_ENTRY* job = d->job;
    if (!job) return;
    if (d->end) d->end(job);
    job->state &= ~JOB_RUNNING;
    if (job->counted) {
        job->counted = false;
        --g_active;
    }
    d->job = nullptr;
    if (d->queue && !(job->action & JOB_KEEP_QUEUE)) blank_in_queue(d, job);
    job->action = int16_t(job->action & mask);
    if (job->action & JOB_DELETE_JOB) unlink(job->name);
    if ((job->action & JOB_DELETE_SOURCE) && job->source) unlink(job->source);
    release(job);
}

int dump_entry(FILE* out, const JOB_DEVICE* d) {
    const JOB_ENTRY* j = d->job;
    if (!j) return std::fprintf(out, "Kein Job in der Queue.\n");
    std::fprintf(out, "name      = %s\n", j->name);
    std::fprintf(out, "source    = %s\n", j->source ? j->source : "(null)");
    std::fprintf(out, "device    = %s\n", d->name);
    std::fprintf(out, "todo      = %ld\n", long(j->total));
    std::fprintf(out, "done      = %ld\n", long(j->done));
    std::fprintf(out, "state     = %#x\n", unsigned(uint16_t(j->state)));
    return std::fprintf(out, "action    = %#x\n", unsigned(uint16_t(j->action)));
}

} // namespace

JOB_DEVICE* Find_Job_Device(const char* name) {
    if (!name) return nullptr;
    for (JOB_DEVICE* d = Job_Device_List(); d; d = d->next)
        if (std::strcmp(d->name, name) == 0) return d;
    return nullptr;
}

int InitJobDevice(const char* name, const char* text, int value) {
    JOB_DEVICE* d = Find_Job_Device(name);
    if (!d) return 1;
    return d->init ? d->init(d, text, value) : 0;
}

int SetJobQueue(const char* name, const char* queue) {
    JOB_DEVICE* d = Find_Job_Device(name);
    if (!d) return 1;
    if (!d->ring) {
        if (!g_head) {
            g_head = g_cursor = d;
            d->ring = d;
        } else {
            d->ring = g_head->ring;
            g_head->ring = d;
        }
        ++g_queues;
    }
    std::free(d->queue);
    d->queue = nullptr;
    if (d->job) d->job->action |= JOB_KEEP_QUEUE;
    if (!queue) return 0;
    std::string path = absolute(queue);
    if (!regular_file(path, true)) return 5;
    if (!(d->queue = strdup(path.c_str()))) return 4;
    return d->job ? 0 : take_next(d);
}

int CheckJobQueue(const char* name) {
    JOB_DEVICE* d = Find_Job_Device(name);
    if (!d) return 1;
    return d->queue && !d->job ? take_next(d) : 0;
}

int RemoveJob(const char* name, int mask) {
    JOB_DEVICE* d = Find_Job_Device(name);
    if (!d) return 1;
    finish(d, mask);
    return 0;
}

int StopJob(const char* name) {
    JOB_DEVICE* d = Find_Job_Device(name);
    if (!d) return 1;
    if (!d->job) return 2;
    d->job->state = int16_t((d->job->state & ~JOB_RUNNING) | JOB_STOPPED);
    return 0;
}

int StartJob(const char* name) {
    JOB_DEVICE* d = Find_Job_Device(name);
    if (!d) return 1;
    if (!d->job) return 2;
    d->job->state = int16_t((d->job->state & ~(JOB_STOPPED | JOB_RUNNING)) | JOB_RUNNING);
    return 0;
}

int RestartJob() { return 0; }

int GetJobState(const char* name, char* buffer, int size, int16_t* state, int16_t* percent) {
    JOB_DEVICE* d = Find_Job_Device(name);
    if (!d) return 1;
    JOB_ENTRY* j = d->job;
    if (!j) {
        if (buffer && size > 0) buffer[0] = 0;
        if (state) *state = 0;
        if (percent) *percent = 0;
        return 2;
    }
    if (d->state) d->state(j);
    if (state) *state = j->state;
    if (percent)
        *percent = int16_t(j->total <= 0 ? 100 : int64_t(j->done) * 100 / j->total);
    if (buffer) {
        if (size < 5) return 8;
        std::snprintf(buffer, size_t(size), "%s", j->name);
    }
    return 0;
}

int DoNextJob(int steps) {
    if (!g_on || !g_cursor || g_active <= 0) return 2;
    int result = 0;
    for (int n = 0; n < steps && g_cursor; ++n) {
        if (!g_cursor->job) {
            // Along the ring to the next device with a job (once round at most).
            JOB_DEVICE* d = g_cursor->ring;
            while (d != g_cursor && !d->job)
                d = d->ring;
            if (!d->job) break;
            g_cursor = d;
        }
        JOB_ENTRY* j = g_cursor->job;
        if (j->state & JOB_RUNNING) {
            int r = g_cursor->step ? g_cursor->step(j) : 0;
            if (Job_Failed(r) && !Job_Failed(result)) result = r;
            if (j->state & JOB_ALL_READ) {
                finish(g_cursor, -1);
                take_next(g_cursor);
                if (!g_cursor || g_active <= 0) break;
            }
        }
        g_cursor = g_cursor->ring;
    }
    return result;
}

int SetJobOnOff(int on) {
    int old = g_on;
    g_on = on;
    return old;
}

int GetJobOnOff() { return g_on; }

int JobQueues(int16_t* count) {
    if (count) *count = g_queues;
    return g_queues;
}

int ActiveJobQueues(int16_t* count) {
    if (count) *count = g_active;
    return g_active;
}

int DumpCurrentJob(FILE* out) { return g_cursor ? dump_entry(out, g_cursor) : 0; }

int DumpJob(FILE* out, const char* name) {
    JOB_DEVICE* d = Find_Job_Device(name);
    if (!d) return std::fprintf(out, "Device %s nicht gefunden.\n", name ? name : "");
    return dump_entry(out, d);
}

int DumpAllJobs(FILE* out) {
    std::fprintf(out, "Anzahl Queues: %d\n", g_queues);
    int r = std::fprintf(out, "Anzahl aktiver Jobs: %d\n", g_active);
    JOB_DEVICE* d = g_head;
    if (!d) return r;
    do {
        std::fprintf(out, "*** %s ***\n", d->name);
        r = dump_entry(out, d);
        d = d->ring;
    } while (d && d != g_head);
    return r;
}
