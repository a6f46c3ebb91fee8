// The window's thread table: the stop order, threads told once, a replaced thread stopped.

#include "ui/window_threads.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

class RecordedThread final : public IWindowThread {
public:
    RecordedThread(QString name, QStringList& stops) : FName(std::move(name)), FStops(stops) {}
    void Stop() override {
        FStops << FName;
        FStopped = true;
    }
    bool StopRequested() const override { return FStopped; }

private:
    QString FName;
    QStringList& FStops;
    bool FStopped = false;
};

TEST(WindowThreads, StopAllTellsEachHeldThreadOnceInTheStopOrder) {
    QStringList stops;
    WindowThreads table;
    const auto make = [&](const char* name) { return std::make_shared<RecordedThread>(QLatin1String(name), stops); };
    // Held in the order the window starts them, which is not the stop order.
    table.hold(WindowThreadSlot::UpdateLabelConnectionState, make("label"));
    table.hold(WindowThreadSlot::ControlIfPipeProgramIsActive, make("modules"));
    table.hold(WindowThreadSlot::ControlsAreConnected, make("controls"));
    table.hold(WindowThreadSlot::StartInboxViewerProgramAndSincronizeInvite, make("inbox"));
    table.hold(WindowThreadSlot::ShowUpdateBellButtonBadge, make("bell"));
    table.hold(WindowThreadSlot::UpdateHistoryHostsConnectionState, make("history"));
    auto promo = make("promo");
    table.hold(WindowThreadSlot::GetPromoNotifications, promo);
    promo->Stop();  // already told, by its own owner
    stops.clear();

    table.StopAll();
    EXPECT_EQ(stops, (QStringList{"label", "history", "modules", "inbox", "controls", "bell"}));
    table.StopAll();
    EXPECT_EQ(stops.size(), 6) << "a thread was told twice";
}

TEST(WindowThreads, ANewThreadInASlotStopsTheOneBefore) {
    QStringList stops;
    WindowThreads table;
    table.hold(WindowThreadSlot::UpdateHistoryHostsConnectionState, std::make_shared<RecordedThread>("first", stops));
    table.hold(WindowThreadSlot::UpdateHistoryHostsConnectionState, std::make_shared<RecordedThread>("second", stops));
    EXPECT_EQ(stops, QStringList{"first"});
}

}  // namespace
