#include "platform/shifted_clock.h"

#include <QFile>
#include <algorithm>
#include <thread>

namespace {
constexpr std::chrono::milliseconds kShiftFileReadInterval{100};
// A shift is a number of milliseconds: its text is short.
constexpr qint64 kMaxShiftFileBytes = 32;
}  // namespace

void ShiftedClock::sleepFor(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

void ShiftedClock::advance(std::chrono::milliseconds step) { FShiftMs += std::max<int64_t>(0, step.count()); }

void ShiftedClock::raiseShiftTo(std::chrono::milliseconds total) const {
    int64_t current = FShiftMs.load();
    while (total.count() > current && !FShiftMs.compare_exchange_weak(current, total.count())) {
    }
}

ShiftFileClock::ShiftFileClock(QString file) : FFile(std::move(file)) { readFile(); }

QString ShiftFileClock::fileFromEnvironment() { return qEnvironmentVariable("ZR_CLOCK_SHIFT_FILE"); }

std::chrono::milliseconds ShiftFileClock::shift() const {
    const auto real = std::chrono::steady_clock::now().time_since_epoch().count();
    if (real >= FNextRead.load())
        readFile();
    return ShiftedClock::shift();
}

void ShiftFileClock::readFile() const {
    const std::unique_lock reading(FReading, std::try_to_lock);
    if (!reading.owns_lock())
        return;  // another thread reads it now
    FNextRead = (std::chrono::steady_clock::now() + kShiftFileReadInterval).time_since_epoch().count();
    QFile file(FFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    bool number = false;
    const qint64 milliseconds = file.read(kMaxShiftFileBytes).trimmed().toLongLong(&number);
    if (number && milliseconds > 0)
        raiseShiftTo(std::chrono::milliseconds(milliseconds));
}
