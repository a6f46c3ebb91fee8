#include "tests/support/crash_stacks.h"

#include <csignal>
#include <cstdio>
#include <execinfo.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

char gProcessId[16];

// A test program that crashes on a busy machine is often not reproducible at a desk: the stacks
// of all its threads go to the test's output (by the debugger, when the machine has one; else
// this thread's, unnamed) before the signal takes its usual course. The sanitizer builds keep
// their own, more detailed reports.
void printStacksAndDie(int signal) {
    static const char heading[] = "\n*** the test program crashed; its stacks:\n";
    (void)!write(STDERR_FILENO, heading, sizeof heading - 1);
    int debugged = -1;
    if (const pid_t debugger = fork(); debugger == 0) {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        // Bounded: a debugger that cannot attach must not hold the test until its time-out.
        execlp("timeout", "timeout", "60", "gdb", "-batch", "-nx", "-p", gProcessId, "-ex", "thread apply all bt 40",
               nullptr);
        _exit(127);
    } else if (debugger > 0) {
        waitpid(debugger, &debugged, 0);
    }
    if (!WIFEXITED(debugged) || WEXITSTATUS(debugged) != 0) {
        void* frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void PrintStacksOfCrashes() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    std::snprintf(gProcessId, sizeof gProcessId, "%d", static_cast<int>(getpid()));
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);  // where the kernel lets only parents debug
    void* frames[1];
    backtrace(frames, 1);  // loads the unwinder now, not inside the handler
    for (const int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(signal, printStacksAndDie);
#endif
}
