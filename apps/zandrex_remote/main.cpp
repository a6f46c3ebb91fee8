// The main program: the main block runs the start-up, decides whether this process becomes the
// running instance, and ends the process itself.
// ZR_CLOCK_SHIFT_FILE (tests only): the program's clock runs ahead by the milliseconds that file
// holds, so that a test of the whole program sees its quarter-hour waits pass.

#include "platform/shifted_clock.h"
#include "ui/main_block.h"
#ifdef ZR_WEB_POPUP
#include "ui/webpopup/web_pop_browser_install.h"
#endif

int main(int argc, char* argv[]) {
#ifdef ZR_WEB_POPUP
    // The marketing pop-up's browser: chosen here, the one place that knows whether it was built.
    InstallWebPopBrowser();
#endif
    if (const QString shiftFile = ShiftFileClock::fileFromEnvironment(); !shiftFile.isEmpty()) {
        // The main block ends the process itself, with threads that may still read the clock:
        // the clock is never destroyed.
        static ShiftFileClock* const testClock = new ShiftFileClock(shiftFile);
        Clock::setClock(testClock);
    }
    GF_RunMainBlock(argc, argv);
}
