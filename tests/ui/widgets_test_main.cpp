// The entry point of the user-interface tests: a QApplication (widgets) instead of the
// QCoreApplication of the other test programs. With ZR_UI_ON_XVFB set, the program first starts
// an X server of its own and draws there, where window shapes and the fonts of a real display
// apply; otherwise it runs offscreen like every other test.

#include "tests/support/crash_stacks.h"
#include "tests/support/no_session_bus.h"
#include "tests/support/test_selection.h"
#include "tests/support/xvfb_display.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

int main(int argc, char** argv) {
    UseNoSessionBus();
    PrintStacksOfCrashes();
    std::unique_ptr<XvfbDisplay> display;
    if (std::getenv("ZR_UI_ON_XVFB")) {
        display = std::make_unique<XvfbDisplay>(1280, 1024);
        if (!display->started())
            return 1;
        ::setenv("DISPLAY", display->name().toLocal8Bit().constData(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    int status = 0;
    {
        QApplication app(argc, argv);
        if (const int checked = ZrInitTests(&argc, argv); checked >= 0)
            return checked;
        status = RUN_ALL_TESTS();
    }
    return status;
}
