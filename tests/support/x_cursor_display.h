#pragma once
// A test display for cursor readings: Xvfb made this process's display, the Adwaita theme at 32
// pixels (what the cursor assertions are written for), the standard cursor table loaded from it,
// and a client that sets the pointer's shape.

#include "foundation/cursor_table.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/x_cursor_client.h"
#include "tests/support/xvfb_display.h"

#include <gtest/gtest.h>
#include <memory>

class XCursorDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Xvfb.started());
        Display = std::make_unique<ScopedEnvironment>("DISPLAY", Xvfb.name().toStdString());
        ASSERT_EQ(UT_LoadOEMCursorList2(), 15);
        Client = std::make_unique<XCursorClient>(Xvfb.name());
        ASSERT_TRUE(Client->opened());
    }
    void TearDown() override {
        Client.reset();
        Display.reset();
    }

    XvfbDisplay Xvfb{640, 480};
    ScopedEnvironment Theme{"XCURSOR_THEME", "Adwaita"};
    ScopedEnvironment Size{"XCURSOR_SIZE", "32"};
    std::unique_ptr<ScopedEnvironment> Display;
    std::unique_ptr<XCursorClient> Client;
};
