// Process-wide signal handling of the programs (plat/signals.h). SIGTERM is
// caught by a handler (not blocked: a blocked mask would be inherited by
// every program started later, a handler is not) that only writes a byte to
// a pipe; a thread of its own reads it and makes the call.
#include "plat/signals.h"

#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace {

void (*g_on_term)() = nullptr;
int g_pipe[2] = {-1, -1};

void on_sigterm(int) {
    int saved = errno;
    char b = 'T';
    ssize_t r = write(g_pipe[1], &b, 1);
    (void)r;
    errno = saved;
}

void* term_thread(void*) {
    char b;
    for (;;) {
        ssize_t n = read(g_pipe[0], &b, 1);
        if (n == 1) break;
        if (n < 0 && errno == EINTR) continue;
        return nullptr;
    }
    if (g_on_term) g_on_term();
    return nullptr;
}

} // namespace

int plat_signals_lifetime(void (*on_term)()) {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGINT, &ign, nullptr);
    sigaction(SIGQUIT, &ign, nullptr);
    sigaction(SIGHUP, &ign, nullptr);
    if (!on_term || g_on_term) return on_term ? -1 : 0;
    if (pipe2(g_pipe, O_CLOEXEC) != 0) return -1;
    g_on_term = on_term;
    pthread_t th;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    int r = pthread_create(&th, &attr, term_thread, nullptr);
    pthread_attr_destroy(&attr);
    if (r != 0) return -1;
    struct sigaction term {};
    term.sa_handler = on_sigterm;
    sigemptyset(&term.sa_mask);
    term.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &term, nullptr);
    return 0;
}
