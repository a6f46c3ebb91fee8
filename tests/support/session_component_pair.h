#pragma once
// Two session components in one process, each bound to a real real-time client over the fake
// library, their peer connections paired in the library's relay mode: what one component sends
// to its peer reaches the other's client as a real tagged message, and from there the other's
// handlers, without WebRTC. The host's peer for the controller is named after the controller's
// id and the other way round, as on the wire.

#include "desktopcontrol/zrtc_desktop_control.h"
#include "platform/desktop_attachment.h"
#include "tests/support/fake_rtc_library.h"
#include "foundation/global_vars.h"
#include "transport/peer.h"
#include "transport/webrtc_client_vcl.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class SessionComponentPair : public ::testing::Test {
protected:
    static constexpr const char* kHostId = "111222333";
    static constexpr const char* kControllerId = "444555666";

    struct Side {
        std::shared_ptr<TWebRtcClientVcl> Client;
        std::shared_ptr<TZRTCDesktopControl> Control;
        std::shared_ptr<TPeer> Peer;  // this side's peer for the other side
    };

    void SetUp() override {
        ASSERT_TRUE(NoXServers.isValid());
        ASSERT_TRUE(Logs.isValid());
        DesktopAttachment::SetXSocketFolder(NoXServers.path());
        RtcLibraryFolder = QString::fromLocal8Bit(FakeRtcLibraryFolder());
        MakeSide(Host, QString::fromLatin1(kHostId), QString::fromLatin1(kControllerId), true);
        MakeSide(Controller, QString::fromLatin1(kControllerId), QString::fromLatin1(kHostId), false);
        Rtc = AttachFakeRtcLibrary();
        ASSERT_NE(Rtc, nullptr);
        Rtc->Relay(Host.Peer->GetPc(), Controller.Peer->GetPc());
    }
    void TearDown() override {
        // No delivery may still hold a component when it is let go: the last reference would then
        // fall on the delivery thread, and with it the client the component's destruction holds
        // for a moment, whose destruction unloads the library from inside its own callback.
        if (Rtc != nullptr)
            Rtc->StopRelay();
        Host.Control.reset();
        Controller.Control.reset();
        Host.Client.reset();
        Controller.Client.reset();
        RtcLibraryFolder = QString();
        DesktopAttachment::SetXSocketFolder(QString());
    }

    // The side's log folder, with its trailing separator; the side logs everything there.
    QString LogFolder(const Side& side) const {
        return Logs.path() + (&side == &Host ? QStringLiteral("/host/") : QStringLiteral("/controller/"));
    }
    // Everything the side has logged so far (its log drained first, for up to 5 s).
    QString LogText(const Side& side) const {
        EXPECT_TRUE(side.Control->DrainLog(std::chrono::seconds(5)));
        QString text;
        const QString folder = LogFolder(side);
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files)) {
            QFile file(folder + name);
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

    // What the host's component is made with; a fixture sets it before this SetUp runs.
    TZRTCDesktopControl::TServices HostServices;
    QTemporaryDir NoXServers;
    QTemporaryDir Logs;
    Side Host;
    Side Controller;
    FakeRtcState* Rtc = nullptr;

private:
    void MakeSide(Side& side, const QString& ownId, const QString& otherId, bool isHost) {
        side.Client = std::make_shared<TWebRtcClientVcl>();
        ASSERT_TRUE(side.Client->ReadyForConnection());
        side.Client->SetActive(true);
        side.Control = TZRTCDesktopControl::Create(isHost ? HostServices : TZRTCDesktopControl::TServices{});
        side.Control->SetID(ownId);
        side.Control->SetClientWebRTC(side.Client);
        ASSERT_TRUE(QDir().mkpath(LogFolder(side)));
        side.Control->SetLogPath(LogFolder(side));
        side.Control->SetDebugOn(true);
        side.Control->SetLogActive(true);
        TPeerValues values;
        values.Device = QStringLiteral("PC");
        values.FullRemoteVersion = 40800001;
        side.Peer = std::dynamic_pointer_cast<TPeer>(
            side.Client->AddPeer(otherId, side.Client->FindEndPoint(), isHost, values));
        ASSERT_NE(side.Peer, nullptr);
    }
};
