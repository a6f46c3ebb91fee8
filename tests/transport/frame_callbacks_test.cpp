#include "transport/frame_callbacks.h"

#include "tests/support/fake_rtc_client_fixture.h"

#include <QThread>
#include <condition_variable>
#include <gtest/gtest.h>
#include <thread>

namespace {

struct RenderedFrame {
    bool Local = false;
    QString Id;
    int32_t Width = 0;
    int32_t Height = 0;
    Qt::HANDLE Thread = nullptr;
};

class FrameCallbacksTest : public FakeRtcClientFixture {
protected:
    void SetUp() override {
        FakeRtcClientFixture::SetUp();
        Client->EditEvents([&](TWebRtcClientEvents& events) {
            events.OnRenderFrame = [this](TWebRtcClientVcl* sender, bool local, bool yuv, int32_t rotation,
                                           const QString& id, int32_t width, int32_t height) {
                EXPECT_EQ(sender, Client.get());
                EXPECT_FALSE(yuv);
                EXPECT_EQ(rotation, 0);
                std::lock_guard lock(FramesLock);
                Frames.push_back({local, id, width, height, QThread::currentThreadId()});
                FrameArrived.notify_all();
            };
        });
    }
    // A remote stream on the peer's connection; returns its video track, which renders into the peer.
    rtc_handle RemoteVideoOf(const std::shared_ptr<TPeer>& peer) {
        const rtc_handle stream = Rtc->DeliverRemoteStream(peer->GetPc());
        return Rtc->VideoTrackOfStream(stream);
    }
    // Delivers a frame from a thread of "the library".
    void DeliverFromAnotherThread(rtc_handle track, const std::vector<uint8_t>& frame, int w, int h) {
        std::thread([&] { Rtc->DeliverFrame(track, frame.data(), w, h); }).join();
    }
    bool WaitForFrames(size_t count) {
        std::unique_lock lock(FramesLock);
        return FrameArrived.wait_for(lock, std::chrono::seconds(10), [&] { return Frames.size() >= count; });
    }

    std::mutex FramesLock;
    std::condition_variable FrameArrived;
    std::vector<RenderedFrame> Frames;
};

TEST_F(FrameCallbacksTest, ARemoteFrameIsCopiedIntoThePeerAndNotified) {
    int added = 0;
    Client->EditEvents([&](TWebRtcClientEvents& events) {
        events.OnAddRemoteStream = [&](const auto&) { ++added; };
    });
    const auto peer = AddPeer(QStringLiteral("123456789"));
    const rtc_handle track = RemoteVideoOf(peer);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(peer->GetRemoteVideoTrack(), track);
    EXPECT_NE(peer->GetRemoteAudioTrack(), 0u);

    const std::vector<uint8_t> frame(4 * 2 * 4, 0xAB);
    DeliverFromAnotherThread(track, frame, 4, 2);
    EXPECT_EQ(peer->RemoteFrame().Copy().Bytes, frame);
    ASSERT_EQ(Frames.size(), 1u);
    EXPECT_FALSE(Frames[0].Local);
    EXPECT_EQ(Frames[0].Id, QStringLiteral("123456789"));
    EXPECT_EQ(Frames[0].Width, 4);
    EXPECT_EQ(Frames[0].Height, 2);
}

TEST_F(FrameCallbacksTest, AFrameMeetingTheLockTakenIsNotCopiedButStillNotified) {
    const auto peer = AddPeer(QStringLiteral("123456789"));
    const rtc_handle track = RemoteVideoOf(peer);
    const std::vector<uint8_t> first(4 * 2 * 2, 1), second(4 * 4 * 4, 2);
    DeliverFromAnotherThread(track, first, 2, 2);
    peer->RemoteFrame().Read([&](const TFrameView& held) {  // a slow reader of the frame
        DeliverFromAnotherThread(track, second, 4, 4);
        EXPECT_EQ(held.Width, 2);
        EXPECT_EQ(held.Bytes[0], 1);
    });
    ASSERT_EQ(Frames.size(), 2u);
    EXPECT_EQ(Frames[1].Width, 4);
}

TEST_F(FrameCallbacksTest, AFrameOfAPeerWithoutIdentifierIsCopiedButNotNotified) {
    const auto peer = AddPeer(QString());
    const rtc_handle track = RemoteVideoOf(peer);
    DeliverFromAnotherThread(track, std::vector<uint8_t>(16, 7), 2, 2);
    EXPECT_EQ(peer->RemoteFrame().Copy().Bytes.size(), 16u);
    EXPECT_TRUE(Frames.empty());
}

TEST_F(FrameCallbacksTest, TheLatestRemoteStreamReplacesThePreviousOne) {
    const auto first = AddPeer(QStringLiteral("1"));
    const auto second = AddPeer(QStringLiteral("2"));
    const rtc_handle firstStream = Rtc->DeliverRemoteStream(first->GetPc());
    Rtc->ClearJournal();
    Rtc->DeliverRemoteStream(second->GetPc());
    EXPECT_EQ(Rtc->Calls("rtc_destroy_stream"), std::vector<std::string>{"rtc_destroy_stream stream=" + std::to_string(firstStream)});
}

TEST_F(FrameCallbacksTest, LocalFramesAreHandedToAPoolThreadAtOnce) {
    Client->SetCameraId(999);
    Client->StartStreaming();
    const rtc_handle track = Client->LocalVideoTrack();
    ASSERT_NE(track, 0u);
    const std::vector<uint8_t> frame(64, 3);
    Rtc->DeliverFrame(track, frame.data(), 4, 4);
    ASSERT_TRUE(WaitForFrames(1));
    std::lock_guard lock(FramesLock);
    EXPECT_TRUE(Frames[0].Local);
    EXPECT_TRUE(Frames[0].Id.isEmpty());
    EXPECT_EQ(Frames[0].Width, 4);
    EXPECT_NE(Frames[0].Thread, QThread::currentThreadId());
    // The pixels are kept, not the address of the library's bytes.
    const TFrameCopy latest = Client->LatestLocalFrame();
    EXPECT_EQ(latest.Bytes, frame);
    EXPECT_EQ(latest.Width, 4);
}

TEST_F(FrameCallbacksTest, TheClientWaitsForItsLocalFrameTasksBeforeItGoes) {
    Client->SetCameraId(999);
    Client->StartStreaming();
    std::atomic<int> rendered{0};
    Client->EditEvents([&](TWebRtcClientEvents& events) {
        events.OnRenderFrame = [&](auto*, bool, bool, int32_t, const QString&, int32_t, int32_t) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++rendered;
        };
    });
    const std::vector<uint8_t> frame(64, 3);
    for (int i = 0; i < 8; ++i)
        Rtc->DeliverFrame(Client->LocalVideoTrack(), frame.data(), 4, 4);
    Client.reset();
    EXPECT_EQ(rendered, 8);
}

}  // namespace
