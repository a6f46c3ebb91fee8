// The scheduler's table of started transfers: each transfer's state machine and the places held
// per peer and direction, which decide how many more files may start.

#include "transport/started_transfer_table.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

IFileInfoPtr Entry(const QString& name, const QString& peer, bool receive, int64_t size) {
    return TFileInfo::create({.IdDesktopControl = QStringLiteral("111"),
                              .FileName = name,
                              .DestPath = QStringLiteral("C:\\In\\"),
                              .Size = size,
                              .Host = peer,
                              .Receive = receive,
                              .DeviceSource = QStringLiteral("PC"),
                              .DeviceDest = QStringLiteral("PC")});
}

TEST(StartedTransferTable, TransitionsOfOneTransfer) {
    const struct {
        TransferState from;
        TransferEvent event;
        std::optional<TransferState> to;  // nullopt: given up, it leaves the table
    } cases[] = {
        {TransferState::Started, TransferEvent::TakenUp, TransferState::Running},
        {TransferState::Started, TransferEvent::Expired, std::nullopt},
        {TransferState::Running, TransferEvent::TakenUp, TransferState::Running},
        {TransferState::Running, TransferEvent::Expired, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.from) * 10 + int(c.event));
        EXPECT_EQ(NextTransferState(c.from, c.event), c.to);
    }
}

TEST(StartedTransferTable, PlacesAreHeldPerPeerAndDirectionUntilTheTransferEnds) {
    StartedTransferTable table;
    const IClock::TimePoint t0{};
    const IFileInfoPtr push1 = Entry("a", "200", false, 10);
    const IFileInfoPtr push2 = Entry("b", "200", false, 5);
    const IFileInfoPtr pull = Entry("c", "200", true, 7);
    const IFileInfoPtr other = Entry("d", "300", false, 1);
    for (const IFileInfoPtr& entry : {push1, push2, pull, other}) EXPECT_TRUE(table.Start(entry, t0));
    EXPECT_FALSE(table.Start(push1, t0)) << "the same file again holds one place";
    EXPECT_EQ(table.ShareOf("200", TransferDirection::Outgoing).files, 2);
    EXPECT_EQ(table.ShareOf("200", TransferDirection::Outgoing).bytes, 15);
    EXPECT_EQ(table.ShareOf("200", TransferDirection::Incoming).files, 1);
    EXPECT_EQ(table.FilesToward("200"), 3);
    EXPECT_EQ(table.FilesToward("300"), 1);

    EXPECT_TRUE(table.End(push1->GetID()));
    EXPECT_FALSE(table.End(push1->GetID())) << "a doubled end gives nothing back twice";
    EXPECT_EQ(table.ShareOf("200", TransferDirection::Outgoing).files, 1);
    EXPECT_EQ(table.ShareOf("200", TransferDirection::Outgoing).bytes, 5);
    EXPECT_FALSE(table.StateOf(push1->GetID()));
    EXPECT_EQ(table.StateOf(push2->GetID()), TransferState::Started);

    table.Clear();
    EXPECT_EQ(table.FilesToward("200"), 0);
    EXPECT_FALSE(table.StateOf(pull->GetID()));
}

// A transfer no record holds long after its start is given up and frees its place, whether the
// peer never took it up or its record left without giving the place back; one a record holds runs
// on, however long it takes.
TEST(StartedTransferTable, OnlyTransfersNoRecordHoldsAreGivenUp) {
    StartedTransferTable table;
    const IClock::TimePoint t0{};
    const IFileInfoPtr lost = Entry("lost", "200", false, 3);
    const IFileInfoPtr held = Entry("held", "200", false, 4);
    const IFileInfoPtr late = Entry("late", "200", true, 5);
    table.Start(lost, t0);
    table.Start(held, t0);
    table.Start(late, t0 + 20s);
    QSet<QString> holding{held->GetID()};
    const auto isHeld = [&](const QString& id) { return holding.contains(id); };

    EXPECT_TRUE(table.GiveUpUnheld(t0 + 10s, 30s, isHeld).isEmpty());
    EXPECT_EQ(table.StateOf(held->GetID()), TransferState::Running);
    EXPECT_EQ(table.StateOf(lost->GetID()), TransferState::Started);

    const QList<IFileInfoPtr> givenUp = table.GiveUpUnheld(t0 + 31s, 30s, isHeld);
    ASSERT_EQ(givenUp.size(), 1);
    EXPECT_EQ(givenUp.first(), lost);
    EXPECT_FALSE(table.StateOf(lost->GetID()));
    EXPECT_EQ(table.ShareOf("200", TransferDirection::Outgoing).files, 1);
    EXPECT_EQ(table.StateOf(late->GetID()), TransferState::Started) << "its own start is recent";

    holding.insert(late->GetID());
    EXPECT_TRUE(table.GiveUpUnheld(t0 + 1h, 30s, isHeld).isEmpty());
    EXPECT_EQ(table.StateOf(late->GetID()), TransferState::Running);
    EXPECT_EQ(table.FilesToward("200"), 2);

    holding.remove(held->GetID());  // its record left, its place never came back
    const QList<IFileInfoPtr> orphaned = table.GiveUpUnheld(t0 + 1h, 30s, isHeld);
    ASSERT_EQ(orphaned.size(), 1);
    EXPECT_EQ(orphaned.first(), held);
    EXPECT_EQ(table.FilesToward("200"), 1);
}

}  // namespace
