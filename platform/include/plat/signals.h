// The signals a program of the system answers for its whole life: console
// interrupts are no reason to end (Ctrl+C, Ctrl+\, the terminal closing),
// and a request to end from the session (SIGTERM, e.g. at log-off) is turned
// into an ordinary call on a thread of its own, so the program can end in
// order instead of wherever it happens to be.
#pragma once

// Ignores SIGINT, SIGQUIT and SIGHUP and starts a thread that calls
// on_term once when SIGTERM arrives (the signal itself only wakes that
// thread). Children started with plat_spawn get default dispositions. 0, or
// -1 when the thread could not be started (SIGTERM then keeps its default).
int plat_signals_lifetime(void (*on_term)());
