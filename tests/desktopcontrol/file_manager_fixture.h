#pragma once
// The file manager's tests: a session component over a real client on the fake library with one
// 1920x1080 monitor, a temp folder and controllers admitted with chosen rights.

#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/main_thread_call.h"
#include "tests/desktopcontrol/file_list_recording_viewer.h"
#include "tests/desktopcontrol/held_file_list_viewer.h"
#include "tests/support/desktop_control_fixture.h"
#include "tests/support/fake_display_configuration.h"
#include "tests/support/scoped_environment.h"

#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class ComponentWithOneMonitorTest : public DesktopControlFixture {
protected:
    using Fake = FakeDisplayConfiguration;

    void SetUp() override {
        DesktopControlFixture::SetUp();
        ASSERT_TRUE(Folder.isValid());
        RunOnMainThreadAndWait([] {});
        Control = TZRTCDesktopControl::Create({.InputInjector = Injector,
                                               .DropPathSource = DropPaths,
                                               .Displays = Displays,
                                               .RemoteSession = [] { return false; }});
        Displays->SetMonitors({Fake::Monitor(0, 0, 1920, 1080, {{{1920, 1080}, 60}})});
        Client = MakeClient();
        Control->SetClientWebRTC(Client);
        LogEverything();
    }
    void TearDown() override {
        EndComponent(Client);
        DesktopControlFixture::TearDown();
    }

    // A controller admitted with the given rights, on the given device.
    std::shared_ptr<IPeer> Admit(const QString& id, bool shareFiles = true, bool onlyWatching = false,
                                 const QString& device = QStringLiteral("PC")) {
        TPeerValues values;
        values.Device = device;
        values.FullRemoteVersion = 40800001;
        const std::shared_ptr<IPeer> peer = Control->AddPeer(id, Client->FindEndPoint(), true, 0, values, false);
        EXPECT_NE(peer, nullptr);
        if (peer)
            ConnectWithFileRights(*peer, shareFiles, onlyWatching);
        return peer;
    }
    // The file-list packets sent so far (tag included), oldest first.
    static QList<QByteArray> SentLists() {
        QList<QByteArray> lists;
        for (const FakeRtcSent& message : Rtc()->SentMessages()) {
            if (Rtc()->Channel(message.Channel).Label.rfind("DataChannelFB_", 0) == 0)
                lists.append(QByteArray::fromStdString(message.Data));
        }
        return lists;
    }
    // Runs Call on a thread of its own, as the client's threads do, pumping the main thread.
    void OffMainThread(const std::function<void()>& Call) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            Call();
            done = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
        worker.join();
    }

    ScopedEnvironment NoDisplay{"DISPLAY", std::string(":987")};
    std::shared_ptr<Fake> Displays = std::make_shared<Fake>();
    std::shared_ptr<TWebRtcClientVcl> Client;
    QTemporaryDir Folder;
};
