#include "platform/shifted_clock.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// How far ahead of the system's steady clock `clock` runs, to the millisecond's side that is safe
// for a comparison with a shift.
std::chrono::milliseconds Ahead(const IClock& clock) {
    const auto before = std::chrono::steady_clock::now();
    const auto read = clock.now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(read - before);
}

bool Write(const QString& file, const QByteArray& text) {
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text) == text.size();
}

// Waits (real time) until the clock has read the file again and runs at least `shift` ahead.
bool ReachesShift(const IClock& clock, std::chrono::milliseconds shift) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (Ahead(clock) < shift) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

TEST(ShiftedClockTest, TheServicesClockMovesOnlyForward) {
    ShiftedClock clock;
    EXPECT_LT(Ahead(clock), 1s);
    clock.advance(90min);
    EXPECT_GE(Ahead(clock), 90min);
    EXPECT_LT(Ahead(clock), 91min);
    clock.advance(-1h);
    EXPECT_GE(Ahead(clock), 90min) << "a step back is no step";
    const QDateTime wall = clock.currentDateTime();
    EXPECT_GE(QDateTime::currentDateTime().secsTo(wall), 90 * 60 - 5);
}

// The program's clock follows the file a test writes: a number moves it forward, anything else
// (and a smaller number, and a missing file) leaves it where it was.
TEST(ShiftedClockTest, TheProgramsClockFollowsItsShiftFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("shift"));
    ShiftFileClock clock(file);
    EXPECT_LT(Ahead(clock), 1s) << "no file: the system's time";

    ASSERT_TRUE(Write(file, "960000\n"));
    ASSERT_TRUE(ReachesShift(clock, 16min));
    EXPECT_LT(Ahead(clock), 17min);

    const struct {
        const char* name;
        QByteArray text;
    } ignored[] = {{"smaller", "1000"}, {"not a number", "soon"}, {"negative", "-5000000"}, {"empty", ""},
                   {"too long to be a shift", QByteArray(64, '9')}};
    for (const auto& c : ignored) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Write(file, c.text));
        std::this_thread::sleep_for(250ms);  // two readings' worth: nothing may change
        EXPECT_GE(Ahead(clock), 16min);
        EXPECT_LT(Ahead(clock), 17min);
    }
    ASSERT_TRUE(QFile::remove(file));
    std::this_thread::sleep_for(250ms);
    EXPECT_GE(Ahead(clock), 16min) << "the file gone";

    ASSERT_TRUE(Write(file, "1920000"));
    EXPECT_TRUE(ReachesShift(clock, 32min));
}

}  // namespace
