// The outermost guard against processor faults (invalid memory access,
// arithmetic and instruction faults, stack overflows). A fault writes one
// last log line, "ERR <local date and time> __except-ion handling (hard
// crash)", to the log and to standard error (once when they are the same),
// and then ends the process as the signal would have without the guard.
#ifndef AMBREL_APP_CRASH_GUARD_H_
#define AMBREL_APP_CRASH_GUARD_H_

namespace korvane {

// Installs the handlers for SIGSEGV, SIGBUS, SIGFPE and SIGILL, running on
// an alternate signal stack of the calling (GUI) thread, and takes the
// local time's offset from UTC now (the handler may only call functions
// that are safe in a signal handler, and the time zone is not one of them).
void installCrashGuard();

}  // namespace korvane

#endif  // AMBREL_APP_CRASH_GUARD_H_
