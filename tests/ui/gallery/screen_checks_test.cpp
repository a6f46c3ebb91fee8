// Every screen of the gallery's walk, checked on a 1024x768 display in each language the program
// carries: no window larger than the screen, no control outside its window or cut, no button
// without text or icon, no text wider than its control, no character the font cannot draw, no
// icon that failed to load. Screens still failing are listed below by name, so the test stays
// green while they are mended one by one: a listed screen that passes fails the test until its
// row is removed.

#include "tests/support/test_selection.h"
#include "tests/support/xvfb_display.h"
#include "tests/ui/gallery/screen_checks.h"
#include "tests/ui/gallery/screen_walk.h"

#include <QApplication>
#include <QSet>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

struct StillFailing {
    const char* language;
    const char* screen;
};

// The screens not mended yet, per language: none today. A screen that starts failing and cannot
// be mended at once gets a row here, {"English", "main-home"}, until it is.
const std::vector<StillFailing> kStillFailing = {};

bool Listed(const QString& Language, const QString& Screen) {
    for (const StillFailing& row : kStillFailing)
        if (Language == QLatin1String(row.language) && Screen == QLatin1String(row.screen))
            return true;
    return false;
}

TEST(ScreenChecks, EveryScreenInEveryLanguageIsWholeLabelledAndDrawable) {
    QSet<QString> visited;
    for (const QString& language : ScreenWalk::Languages()) {
        SCOPED_TRACE(language.toStdString());
        ScreenWalk walk;
        ASSERT_EQ(walk.Start(language), QString());
        walk.Walk([&](const QString& screen, QWidget& window) {
            visited << language + QLatin1Char('/') + screen;
            const QStringList problems = ScreenProblems(window);
            if (Listed(language, screen))
                EXPECT_FALSE(problems.isEmpty()) << screen.toStdString() << " passes now: remove its row from kStillFailing";
            else
                EXPECT_TRUE(problems.isEmpty()) << screen.toStdString() << ":\n  " << problems.join(QStringLiteral("\n  ")).toStdString();
        });
    }
    for (const StillFailing& row : kStillFailing)
        EXPECT_TRUE(visited.contains(QLatin1String(row.language) + QLatin1Char('/') + QLatin1String(row.screen)))
            << row.language << "/" << row.screen << " is listed but no longer walked";
    EXPECT_GE(visited.size(), 2 * 20) << "the walk reached fewer screens than it should, or a language is missing";
}

}  // namespace

int main(int argc, char** argv) {
    XvfbDisplay display(1024, 768);
    if (!display.started())
        return 1;
    ::setenv("DISPLAY", display.name().toLocal8Bit().constData(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    if (const int checked = ZrInitTests(&argc, argv); checked >= 0)
        return checked;
    return RUN_ALL_TESTS();
}
