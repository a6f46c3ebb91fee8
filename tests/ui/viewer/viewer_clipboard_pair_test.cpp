// A viewer's clipboard reaching a host component: two session components with real clients over
// the fake library's relay, so that the viewer's bytes go through the controller's peer, the
// host's channel dispatcher and the host's readers exactly as between two installations.

#include "foundation/wire_path.h"
#include "tests/support/poll_until.h"
#include "tests/support/session_component_pair.h"
#include "ui/viewer/zrtc_win_viewer.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <mutex>
#include <thread>

namespace {

class ViewerClipboardPair : public SessionComponentPair {
protected:
    void SetUp() override {
        SessionComponentPair::SetUp();
        ASSERT_TRUE(Settings.isValid());
        for (Side* side : {&Host, &Controller})
            side->Peer->UpdateInfo([](TPeerInfo& info) {
                info.ConnectionStatus = pcCONNECTED;
                info.ShareClipboard = true;
            });
        Host.Control->EditEvents([this](TZRTCDesktopControlEvents& events) {
            events.on<control_event::OnReceiveClipboard>([this](const control_event::OnReceiveClipboard& E) {
                std::lock_guard lock(ReceivedLock);
                Received.push_back({E.ClipbrdFormat, E.Values});
            });
        });
        Viewer = std::make_unique<TZRTCWinViewer>(nullptr, true, Settings.filePath(QStringLiteral("SConf.ini")));
        Viewer->SetIdRemoteHost(QString::fromLatin1(kHostId));
        Viewer->SetPeer(Controller.Peer);
    }
    void TearDown() override {
        Viewer.reset();
        SessionComponentPair::TearDown();
    }
    // Both sides' versions as the other side knows them.
    void SetVersions(int32_t Version) {
        for (Side* side : {&Host, &Controller})
            side->Peer->UpdateInfo([Version](TPeerInfo& info) { info.FullversionRemote = Version; });
    }
    std::pair<QString, QString> NextReceived() {
        std::pair<QString, QString> next;
        PollUntil(
            [&] {
                std::lock_guard lock(ReceivedLock);
                if (Received.empty())
                    return false;
                next = Received.front();
                Received.erase(Received.begin());
                return true;
            },
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }, std::chrono::seconds(20));
        return next;
    }

    QTemporaryDir Settings;
    std::unique_ptr<TZRTCWinViewer> Viewer;
    std::mutex ReceivedLock;  // guards Received
    std::vector<std::pair<QString, QString>> Received;
};

TEST_F(ViewerClipboardPair, TextArrivesIntactAtHostsOfEveryVersion) {
    const QString text = QStringLiteral("Grüße 😀");
    // UTF-8 in one packet, UTF-16LE in one packet, UTF-16LE in pieces.
    for (const int32_t version : {40301001, 40504004, 40800001}) {
        SCOPED_TRACE(version);
        SetVersions(version);
        QApplication::clipboard()->setText(text);
        Viewer->SendClipBoard();
        EXPECT_EQ(NextReceived(), std::make_pair(QStringLiteral("CLIPTXT"), text));
    }
}

TEST_F(ViewerClipboardPair, AFolderAndAFileArriveAsTheFileListWithTheFolderMarked) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Ördner"));
    const QString file = dir.filePath(QStringLiteral("a 😀.txt"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile(file).open(QIODevice::WriteOnly);
    Viewer->SendClipBoard(QStringList{folder, file});
    const auto [format, value] = NextReceived();
    EXPECT_EQ(format, QStringLiteral("CLIPFILE"));
    const QStringList entries = value.split(QChar(0));
    EXPECT_EQ(entries, (QStringList{QLatin1Char('.') + LocalPathToWire(folder), LocalPathToWire(file), QString(), QString()}));
}

}  // namespace
