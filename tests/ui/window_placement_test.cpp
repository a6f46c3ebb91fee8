// The main window's size and place: fitted into the screen it opens on, kept per user.

#include "tests/ui/program_databases.h"
#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(WindowPlacement, AWindowIsMovedAndShrunkIntoTheScreenAsLittleAsNeeded) {
    const QRect screen(0, 0, 1024, 768);
    struct Case {
        const char* name;
        QRect wanted;
        QSize minimum;
        QRect fitted;
    } const cases[] = {
        {"fits already", {10, 20, 800, 600}, {400, 300}, {10, 20, 800, 600}},
        {"taller than the screen", {12, 0, 1000, 963}, {400, 300}, {12, 0, 1000, 768}},
        {"hanging over the right and bottom edges", {600, 500, 800, 600}, {400, 300}, {224, 168, 800, 600}},
        {"left on a screen that is gone", {-2500, -900, 800, 600}, {400, 300}, {0, 0, 800, 600}},
        {"smaller than its content allows", {100, 100, 200, 100}, {400, 300}, {100, 100, 400, 300}},
        {"content larger than the screen", {0, 0, 800, 600}, {1200, 900}, {0, 0, 1024, 768}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitIntoScreen(c.wanted, screen, c.minimum), c.fitted) << c.name;
}

TEST(WindowPlacement, TheUserGetsTheSizeAndPlaceLeftLastTimeAndOthersTheDefault) {
    ProgramDatabases databases;
    ASSERT_EQ(databases.Install(), QString());
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize fresh(available.width() / 2, available.height() / 2);
    {
        QWidget window;
        RestoreWindowPlacement(window, databases.User.get(), fresh);
        EXPECT_EQ(window.size(), fresh) << "nothing kept yet: the default size";
        EXPECT_EQ(window.geometry().center(), available.center()) << "and centred";
        window.setGeometry(available.left() + 5, available.top() + 7, fresh.width() - 40, fresh.height() - 30);
        SaveWindowPlacement(window, databases.User.get());
    }
    QWidget again;
    RestoreWindowPlacement(again, databases.User.get(), fresh);
    EXPECT_EQ(again.size(), QSize(fresh.width() - 40, fresh.height() - 30));
    // The place comes back as the platform puts a window (give or take its frame), on the screen.
    EXPECT_EQ(again.pos().x(), available.left() + 5);
    EXPECT_NEAR(again.pos().y(), available.top() + 7, 40);

    // Another user's settings keep nothing of it.
    ProgramDatabases other;
    ASSERT_EQ(other.Install(), QString());
    QWidget theirs;
    RestoreWindowPlacement(theirs, other.User.get(), fresh);
    EXPECT_EQ(theirs.size(), fresh);
}

}  // namespace
