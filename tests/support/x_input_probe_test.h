#pragma once
// A private X display with the input probe's window on it, DISPLAY pointing there while the test
// runs, so that injections made by the test's threads land where the probe reads them.

#include "tests/support/x_command.h"
#include "tests/support/x_input_probe.h"
#include "tests/support/xvfb_display.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <memory>

class XInputProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Xvfb.started());
        SavedDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", Xvfb.name().toLocal8Bit());
        Probe = std::make_unique<XInputProbe>(Xvfb.name(), 640, 480);
        ASSERT_TRUE(Probe->opened());
    }
    void TearDown() override {
        Probe.reset();
        qputenv("DISPLAY", SavedDisplay);
    }
    // Switches the display's keyboard layout ("us", "de", ...).
    void Layout(const char* name) {
        ASSERT_TRUE(RunXCommand(Xvfb.name(), QStringLiteral("setxkbmap"), {QString::fromLatin1(name)}));
    }

    XvfbDisplay Xvfb{640, 480};
    QByteArray SavedDisplay;
    std::unique_ptr<XInputProbe> Probe;
};
