#pragma once
// A session component made with recording stand-ins for the host's input and drop detection, a
// real real-time client over the fake library (shared, as the main window holds it), and helpers
// to read the component's log.

#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/global_vars.h"
#include "platform/desktop_attachment.h"
#include "tests/support/fake_drop_path_source.h"
#include "tests/support/fake_input_injector.h"
#include "tests/support/fake_rtc_library.h"
#include "tests/support/poll_until.h"
#include "transport/peer.h"
#include "transport/webrtc_client_vcl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

class DesktopControlFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(NoXServers.isValid());
        ASSERT_TRUE(Logs.isValid());
        DesktopAttachment::SetXSocketFolder(NoXServers.path());
        RtcLibraryFolder = QString::fromLocal8Bit(FakeRtcLibraryFolder());
        Control = TZRTCDesktopControl::Create({.InputInjector = Injector, .DropPathSource = DropPaths});
    }
    void TearDown() override {
        Control.reset();
        Clients.clear();
        RtcLibraryFolder = QString();
        DesktopAttachment::SetXSocketFolder(QString());
    }

    // Runs the main thread's events until Done holds, for up to PumpLimit.
    template <class Pred>
    bool PumpUntil(Pred&& Done) {
        return PollUntil(
            Done,
            [] {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            },
            PumpLimit);
    }

    // The component goes and its cursor feed, which its end waits for, is seen to have ended:
    // nothing of it may run on into the next test or the clock it reads. A worker in the middle of an item holds
    // the component until the item is done (the desktop events release the keys left down when
    // the last controller goes, on the test's display): the component is gone only then, and the
    // test's display must outlive that. A closing worker may still hold the client for a moment;
    // the client must go here, on the main thread, where the next test loads the library again
    // (the test's Client and this fixture's list are the two owners left).
    void EndComponent(const std::shared_ptr<TWebRtcClientVcl>& Client) {
        if (!Control)
            return;
        const auto feed = Control->CursorFeed();
        const std::weak_ptr<TZRTCDesktopControl> component = Control;
        Control.reset();
        EXPECT_TRUE(PumpUntil([&] { return component.expired(); }));
        if (feed)
            EXPECT_TRUE(PumpUntil([&] { return feed->IsTerminated(); }));
        if (Client)
            EXPECT_TRUE(PumpUntil([&] { return Client.use_count() <= 2; }));
    }

    // An active client over the fake library, kept until the test ends (or the test drops it).
    std::shared_ptr<TWebRtcClientVcl> MakeClient() {
        auto client = std::make_shared<TWebRtcClientVcl>();
        EXPECT_TRUE(client->ReadyForConnection());
        client->SetActive(true);
        Clients.push_back(client);
        return client;
    }
    // The fake library's state; null before the first client loaded it.
    static FakeRtcState* Rtc() { return AttachFakeRtcLibrary(); }
    static std::shared_ptr<TPeer> AddPeer(TWebRtcClientVcl& client, const QString& id) {
        TPeerValues values;
        values.Device = QStringLiteral("PC");
        values.FullRemoteVersion = 40800001;
        return std::dynamic_pointer_cast<TPeer>(client.AddPeer(id, client.FindEndPoint(), false, values));
    }

    // Admits a controller streaming the given monitor through the component.
    void AdmitController(TWebRtcClientVcl& client, const QString& id, int32_t monitor = 0) {
        TPeerValues values;
        values.Device = QStringLiteral("PC");
        ASSERT_NE(Control->AddPeer(id, client.FindEndPoint(), true, monitor, values, false), nullptr);
    }
    // The text commands the fake library was given, without the cursor feed's.
    static QStringList SentTexts() {
        QStringList texts;
        for (const FakeRtcSent& sent : Rtc()->SentMessages()) {
            const QString text = QString::fromStdString(sent.Data);
            if (text.startsWith(QLatin1Char('0')) && !text.startsWith(QStringLiteral("0|Mouse|")))
                texts.append(text.mid(1));
        }
        return texts;
    }

    // Switches the component's log on in the test's folder, every line written.
    void LogEverything() {
        Control->SetLogPath(Logs.path() + QLatin1Char('/'));
        Control->SetDebugOn(true);
        Control->SetLogActive(true);
    }
    QStringList LogFiles() const {
        return QDir(Logs.path()).entryList({QStringLiteral("ZRTC_DControl_*.log")}, QDir::Files);
    }
    // The log's text once its queued lines are written.
    QString LogText() {
        EXPECT_TRUE(Control->DrainLog(std::chrono::seconds(5)));
        const QStringList files = LogFiles();
        if (files.isEmpty())
            return {};
        QFile file(Logs.path() + QLatin1Char('/') + files.front());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Waits up to five seconds for the log to hold Text.
    bool LogShows(const QString& Text) {
        for (int i = 0; i < 250; ++i) {
            if (LogText().contains(Text))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    QTemporaryDir NoXServers;
    QTemporaryDir Logs;
    std::shared_ptr<FakeInputInjector> Injector = std::make_shared<FakeInputInjector>();
    std::shared_ptr<FakeDropPathSource> DropPaths = std::make_shared<FakeDropPathSource>();
    std::vector<std::shared_ptr<TWebRtcClientVcl>> Clients;
    std::shared_ptr<TZRTCDesktopControl> Control;
    // How long PumpUntil waits: generous, for a loaded machine.
    std::chrono::seconds PumpLimit{10};
};
