#include "ui/connection_progress_form.h"

#include "foundation/global_vars.h"
#include "tests/support/manual_clock.h"
#include "tests/support/qt_pump_until.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

bool PumpUntil(const std::function<bool()>& done) {
    return PumpQtUntil(done, 10s);
}

TEST(ConnectionProgressForm, ShowsTheElapsedTimeOfTheProgramClockAndTheIdInGroups) {
    ManualClock clock;
    int aborts = 0;
    TFMessageConnectionInProgress form(nullptr, QStringLiteral("123456789"), [&] { ++aborts; });
    auto* title = form.findChild<QLabel*>(QStringLiteral("scGPLabel_title"));
    auto* message = form.findChild<QLabel*>(QStringLiteral("IncomingMessageLabel"));
    auto* abort = form.findChild<QPushButton*>(QStringLiteral("btnAnnulla"));
    ASSERT_TRUE(title && message && abort);
    EXPECT_EQ(abort->text(), QStringLiteral("Abort"));

    form.show();
    EXPECT_EQ(title->text(), QStringLiteral("Connection in progress..."));
    EXPECT_EQ(message->text(), QStringLiteral("00:00 - Connection in progress with 123 456 789 ..."));

    // The refresh beat's first timer was set on the program's clock when the dialog was made.
    clock.advance(5s);
    EXPECT_TRUE(PumpUntil([&] { return message->text().startsWith(QLatin1String("00:05")); })) << message->text().toStdString();
    EXPECT_EQ(message->text(), QStringLiteral("00:05 - Connection in progress with 123 456 789 ..."));

    QTest::mouseClick(abort, Qt::LeftButton);
    EXPECT_EQ(aborts, 1);
    EXPECT_FALSE(form.isVisible());
    // The stopwatch stopped with the dialog.
    clock.advance(60s);
    form.UpdateMSG();
    EXPECT_TRUE(message->text().startsWith(QLatin1String("00:05")));
}

}  // namespace
