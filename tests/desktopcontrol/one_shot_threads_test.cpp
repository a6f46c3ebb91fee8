// The component's one-shot threads, over a component that records the calls they make (the chunk
// packets' queue is the files service's: files/files_service_test.cpp).
#include "desktopcontrol/one_shot_threads.h"

#include "foundation/main_thread_call.h"
#include "tests/support/null_desktop_control.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using namespace std::chrono_literals;

class RecordingDesktopControl final : public NullDesktopControl {
public:
    ~RecordingDesktopControl() override { *Destroyed = true; }

    std::shared_ptr<std::atomic<bool>> Destroyed = std::make_shared<std::atomic<bool>>(false);
    // Set by a test: what ReqCloseCall does besides recording.
    std::function<void()> OnReqCloseCall;

    void ReqCloseCall(const QString& id) override {
        Record(QStringLiteral("ReqCloseCall ") + id, IsMain());
        if (OnReqCloseCall)
            OnReqCloseCall();
    }
    bool SecureSendPackToPeer(const QString& idPeer, TPackType SendType, const QString&, uint64_t& datachannel,
                              bool CreateDataChannel, const QByteArray& msg_data, int MSTimeOut) override {
        Record(QStringLiteral("Send %1 %2 %3 %4 %5 %6")
                   .arg(idPeer)
                   .arg(int(SendType))
                   .arg(datachannel)
                   .arg(CreateDataChannel)
                   .arg(QString::fromUtf8(msg_data))
                   .arg(MSTimeOut),
               IsMain());
        return true;
    }
    void ClientWebRTCReceiveData(const TPeerRef&, const QString& Data) override {
        Record(QStringLiteral("Data ") + Data, IsMain());
    }
    void ClientWebRTCReceiveDataJSON(const TPeerRef&, const nlohmann::ordered_json& JSON) override {
        Record(QStringLiteral("JSON ") + QString::fromStdString(JSON.dump()), IsMain());
    }
    void ClientWebRTCRenderFrame(TWebRtcClientVcl* Sender, bool Local, bool YuvFrame, int32_t Rotation,
                                 const QString& id, int32_t width, int32_t height) override {
        Record(QStringLiteral("Frame %1 %2 %3 %4 %5 %6x%7")
                   .arg(Sender == nullptr)
                   .arg(Local)
                   .arg(YuvFrame)
                   .arg(Rotation)
                   .arg(id)
                   .arg(width)
                   .arg(height),
               IsMain());
    }
    TPeerRef GetPeer(const QString&) override { return nullptr; }

    QStringList Calls() {
        std::lock_guard lock(FLock);
        return FCalls;
    }
    bool WaitForCalls(int count) {
        std::unique_lock lock(FLock);
        return FChanged.wait_for(lock, 20s, [&] { return FCalls.size() >= count; });
    }
    bool AnyOnMainThread() {
        std::lock_guard lock(FLock);
        return FOnMain;
    }

private:
    static bool IsMain() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }
    void Record(const QString& call, bool onMain) {
        std::lock_guard lock(FLock);
        FCalls.append(call);
        FOnMain = FOnMain || onMain;
        FChanged.notify_all();
    }
    std::mutex FLock;  // guards FCalls and FOnMain
    std::condition_variable FChanged;
    QStringList FCalls;
    bool FOnMain = false;
};

class OneShotThreads : public ::testing::Test {
protected:
    std::shared_ptr<RecordingDesktopControl> Control = std::make_shared<RecordingDesktopControl>();
    TDesktopControlRef Weak() const { return Control; }
};

TEST_F(OneShotThreads, EachThreadMakesItsOneCallOffTheMainThread) {
    TaskGroup group;
    StartOneShot(TTHReceiveDataThreadOLD(Weak(), nullptr, QStringLiteral("|ImAlive|")));
    StartOneShot(TTHCloseCall(Weak(), QStringLiteral("444555666")));
    StartOneShot(TZRTCRenderFrameThread(Weak(), {reinterpret_cast<TWebRtcClientVcl*>(0x1234), false, true, 90,
                                                 QStringLiteral("444555666"), 640, 480}));
    // A JSON command is read again from its text when the thread is made.
    const TTHReceiveDataThread json(Weak(), nullptr, QStringLiteral(R"({"Command":"LogonActive","Text":"abc"})"));
    ASSERT_TRUE(json.HasJson());
    StartOneShot(json);
    ASSERT_TRUE(Control->WaitForCalls(4));
    group.StopAndWait();
    QStringList calls = Control->Calls();
    calls.sort();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("Data |ImAlive|"),
                                  // A client that is not the component's own is not passed on.
                                  QStringLiteral("Frame 1 0 1 90 444555666 640x480"),
                                  QStringLiteral(R"(JSON {"Command":"LogonActive","Text":"abc"})"),
                                  QStringLiteral("ReqCloseCall 444555666")}));
    EXPECT_FALSE(Control->AnyOnMainThread());
}

TEST_F(OneShotThreads, NothingForAnEmptyIdOrTextOrAGoneComponent) {
    TaskGroup group;
    StartOneShot(group, TTHCloseCall(Weak(), QString()));
    EXPECT_FALSE(TTHReceiveDataThread(Weak(), nullptr, QStringLiteral("{not json")).HasJson());
    StartOneShot(group, TTHReceiveDataThread(Weak(), nullptr, QStringLiteral("{not json")));
    group.StopAndWait();
    EXPECT_TRUE(Control->Calls().isEmpty());

    const TDesktopControlRef gone = Weak();
    Control.reset();
    TaskGroup late;
    StartOneShot(late, TTHCloseCall(gone, QStringLiteral("444555666")));
    StartOneShot(late, TTHReceiveDataThreadOLD(gone, nullptr, QStringLiteral("|ImAlive|")));
    late.StopAndWait();  // they ran, reached nothing and ended
}

// Closing a call waits for the main thread (OnDeleteControl runs there). The main thread lets the
// component go meanwhile: nothing waits for the closing thread, which finishes and releases the
// component itself.
TEST_F(OneShotThreads, ReleasingTheComponentWhileAClosingWaitsForTheMainThreadDoesNotDeadlock) {
    std::atomic<bool> entered{false};
    std::atomic<bool> ranOnMain{false};
    Control->OnReqCloseCall = [&] {
        entered = true;
        RunOnMainThreadAndWait([&] { ranOnMain = true; });
    };
    RunOnMainThreadAndWait([] {});  // prepares the hand-over on the main thread
    const std::shared_ptr<std::atomic<bool>> destroyed = Control->Destroyed;
    StartOneShot(TTHCloseCall(Weak(), QStringLiteral("444555666")));
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!entered && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(entered);
    Control.reset();  // on the main thread, while the closing waits for it
    EXPECT_FALSE(*destroyed);
    while (!*destroyed && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(*destroyed);
}

}  // namespace
