// The entry point of every test program: a QCoreApplication exists for the whole run, so Qt's
// event loop, timers and threads behave as in the program.

#include "tests/support/crash_stacks.h"
#include "tests/support/no_session_bus.h"
#include "tests/support/test_selection.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    UseNoSessionBus();
    PrintStacksOfCrashes();
    QCoreApplication app(argc, argv);
    if (const int checked = ZrInitTests(&argc, argv); checked >= 0)
        return checked;
    return RUN_ALL_TESTS();
}
