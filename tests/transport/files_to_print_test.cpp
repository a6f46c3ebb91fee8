#include "transport/files_to_print.h"

#include "tests/support/fake_rtc_client_fixture.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

class FilesToPrintTest : public FakeRtcClientFixture {
protected:
    void SetUp() override {
        FakeRtcClientFixture::SetUp();
        PeerA = AddPeer(QStringLiteral("111111111"));
        PeerB = AddPeer(QStringLiteral("222222222"));
    }
    void TearDown() override {
        List.Clear();
        FakeRtcClientFixture::TearDown();
    }
    std::shared_ptr<TTFileToPrint> Receiving(const std::shared_ptr<TPeer>& peer, const QString& id) {
        return TTFileToPrint::ForReceiving(peer, id, 10, 1);
    }

    std::shared_ptr<TPeer> PeerA;
    std::shared_ptr<TPeer> PeerB;
    TFilesToPrint List;
};

TEST_F(FilesToPrintTest, FindTakesTheFirstAndReplaceAndRemoveTheLastOfAnId) {
    auto first = Receiving(PeerA, QStringLiteral("J1"));
    auto second = Receiving(PeerB, QStringLiteral("J1"));
    auto other = Receiving(PeerA, QStringLiteral("J2"));
    ASSERT_TRUE(List.Add(first));
    ASSERT_TRUE(List.Add(second));
    ASSERT_TRUE(List.Add(other));
    EXPECT_FALSE(List.Add(nullptr));
    EXPECT_EQ(List.Find(QStringLiteral("J1")), first);
    EXPECT_EQ(List.Find(QStringLiteral("none")), nullptr);

    auto replacement = Receiving(PeerA, QStringLiteral("J1"));
    EXPECT_TRUE(List.Replace(replacement));
    EXPECT_EQ(List.Snapshot(), (std::vector<TFilesToPrint::Job>{first, replacement, other}));
    EXPECT_FALSE(List.Replace(Receiving(PeerA, QStringLiteral("J9"))));

    QString name = QStringLiteral("stale");
    EXPECT_TRUE(List.Remove(QStringLiteral("J1"), name));
    EXPECT_EQ(List.Snapshot(), (std::vector<TFilesToPrint::Job>{first, other}));
    EXPECT_FALSE(List.Remove(QStringLiteral("J9"), name));
    EXPECT_TRUE(name.isEmpty());
}

TEST_F(FilesToPrintTest, RemovingAPeersJobsLeavesTheOthersAndTheirHoldersValid) {
    auto held = Receiving(PeerA, QStringLiteral("A1"));
    List.Add(held);
    List.Add(Receiving(PeerB, QStringLiteral("B1")));
    List.Add(Receiving(PeerA, QStringLiteral("A2")));
    EXPECT_TRUE(List.RemoveAllOfPeer(QStringLiteral("111111111")));
    EXPECT_FALSE(List.RemoveAllOfPeer(QStringLiteral("111111111")));
    ASSERT_EQ(List.Count(), 1);
    EXPECT_EQ(List.Snapshot().front()->ID(), QStringLiteral("B1"));
    // A thread that found the job before keeps using it.
    EXPECT_EQ(held->ID(), QStringLiteral("A1"));
    EXPECT_EQ(held->GetPosition(), 0);
}

TEST_F(FilesToPrintTest, APeersJobsAreTakenLastFirstAndAJobRemovedOnlyAsItself) {
    const auto a1 = Receiving(PeerA, QStringLiteral("S1"));
    const auto b1 = Receiving(PeerB, QStringLiteral("S1"));  // the same id from another peer
    const auto a2 = Receiving(PeerA, QStringLiteral("A2"));
    for (const auto& job : {a1, b1, a2})
        List.Add(job);
    EXPECT_EQ(List.FindFirst([](const TTFileToPrint& job) { return job.Sender() == QStringLiteral("222222222"); }), b1);
    EXPECT_EQ(List.TakeAllOfPeer(QStringLiteral("111111111")), (std::vector<TFilesToPrint::Job>{a2, a1}));
    EXPECT_FALSE(List.RemoveJob(a1)) << "already taken";
    EXPECT_TRUE(List.RemoveJob(b1));
    EXPECT_EQ(List.Count(), 0);
}

// The dispatcher, offer, fetch and chunk-storing threads use the list at once.
TEST_F(FilesToPrintTest, ThreadsAddingFindingAndRemovingAtOnceLoseNothing) {
    constexpr int kPerThread = 200;
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const QString id = QStringLiteral("T%1-%2").arg(t).arg(i);
                List.Add(Receiving(t % 2 ? PeerA : PeerB, id));
                auto found = List.Find(id);
                const QByteArray data("0123456789");
                if (!found || !found->WriteChunk(1, TTFileToPrint::GetBufferChecksum(data), 10, data))
                    ADD_FAILURE() << id.toStdString();
                QString name;
                if (i % 2 && !List.Remove(id, name))
                    ADD_FAILURE() << id.toStdString();
            }
        });
    }
    threads.clear();
    EXPECT_EQ(List.Count(), 4 * kPerThread / 2);
}

}  // namespace
