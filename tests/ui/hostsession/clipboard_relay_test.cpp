// The clipboard relay: copied text reaches each peer in the form its program version reads
// (nothing, UTF-8, UTF-16LE, or pieces), and the viewer links only while the program-wide share
// switch is on; copied files reach a peer in the form it can fetch; a controller's clipboard is
// kept for the file viewer (newer programs) or placed on the local clipboard (older ones), and
// nothing changes while the session is locked. Under an X server of its own, the text of an older
// controller is on the real X clipboard beside the program's own format.

#include "foundation/clipboard_received.h"
#include "foundation/global_vars.h"
#include "platform/clipboard.h"
#include "tests/support/fake_peer.h"
#include "tests/support/qt_pump_until.h"
#include "tests/support/xclip_run.h"
#include "ui/clipboard_qt.h"
#include "ui/hostsession/clipboard_relay.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct Sent {
    QString id;
    QString how;  // "pack:<kind>" or "pieces"
    QByteArray data;
    int timeoutMs;
};

// The relay's links, with the peers and viewer links the test gives and every send recorded.
class RecordingLinks {
public:
    std::vector<std::shared_ptr<IPeer>> peers;
    std::vector<ViewerPipeRef> viewers;
    QStringList viewerLines;

    HostSessionLinks links() {
        HostSessionLinks links;
        links.peers = [this] { return peers; };
        links.sendPack = [this](const QString& id, TPackType kind, const QString&, const QByteArray& data, int timeoutMs) {
            Record({id, QStringLiteral("pack:%1").arg(int(kind)), data, timeoutMs});
            return true;
        };
        links.sendClipboardPieces = [this](const QString& id, const QByteArray& data, int timeoutMs) {
            Record({id, QStringLiteral("pieces"), data, timeoutMs});
            return true;
        };
        links.viewerPipes = [this] { return viewers; };
        return links;
    }
    ViewerPipeRef Viewer(const QString& name, bool shareClipboard, bool allowFileSharing) {
        return {.shareClipboard = shareClipboard, .allowFileSharing = allowFileSharing, .sendLine = [this, name](const QString& line) {
                    viewerLines << name + QLatin1Char(' ') + line;
                    return true;
                }};
    }
    std::vector<Sent> sent() {
        std::lock_guard lock(FLock);
        return FSent;
    }

private:
    void Record(Sent sent) {
        std::lock_guard lock(FLock);
        FSent.push_back(std::move(sent));
    }
    std::mutex FLock;
    std::vector<Sent> FSent;
};

std::shared_ptr<FakePeer> Peer(const QString& id, int32_t version, bool shareClipboard = true, bool shareFiles = true,
                               const QString& device = QStringLiteral("PC")) {
    auto peer = std::make_shared<FakePeer>(id, device, version);
    peer->UpdateInfo([&](TPeerInfo& info) {
        info.ShareClipboard = shareClipboard;
        info.ShareFiles = shareFiles;
    });
    return peer;
}

class ClipboardRelayTest : public ::testing::Test {
protected:
    void TearDown() override {
        GV_ClipBoardReceived.Clear();
        GV_ShareClipboard = false;
    }
    ClipboardRelay Relay(bool shareSwitch, bool locked = false) {
        return ClipboardRelay({.links = Links.links(),
                               .shareClipboard = [shareSwitch] { return shareSwitch; },
                               .sessionLocked = [locked] { return locked; },
                               .setClipboardFromCache = [this](const QString& device) { CacheHandedOver << device; },
                               .putTextOnClipboard = [this](const QString& text) {
                                   Placed << text;
                                   return true;
                               }});
    }

    RecordingLinks Links;
    QStringList CacheHandedOver;
    QStringList Placed;
};

TEST_F(ClipboardRelayTest, CopiedTextReachesEachPeerInTheFormItsVersionReads) {
    const QString text = QStringLiteral("h\u00e9llo");
    Links.peers = {Peer("1", 40301000), Peer("2", 40301001), Peer("3", 40301002), Peer("4", 40504004),
                   Peer("5", 40504005), Peer("6", 40504005, false), nullptr};
    Relay(true).SendClipBoardTXTToPeers(text);
    const QByteArray utf16 = QByteArray("h\0\xe9\0l\0l\0o\0", 10);
    const std::vector<Sent> sent = Links.sent();
    ASSERT_EQ(sent.size(), 4u);
    struct Expected {
        const char* id;
        QString how;
        QByteArray data;
    };
    const Expected expected[] = {{"2", QStringLiteral("pack:%1").arg(int(PkT_CLipTXT)), text.toUtf8()},
                                 {"3", QStringLiteral("pack:%1").arg(int(PkT_CLipTXT)), utf16},
                                 {"4", QStringLiteral("pack:%1").arg(int(PkT_CLipTXT)), utf16},
                                 {"5", QStringLiteral("pieces"), utf16}};
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(sent[i].id, QLatin1String(expected[i].id));
        EXPECT_EQ(sent[i].how, expected[i].how);
        EXPECT_EQ(sent[i].data, expected[i].data);
        EXPECT_EQ(sent[i].timeoutMs, 3000);
    }
}

TEST_F(ClipboardRelayTest, ViewerLinksGetTheTextOnlyWhileTheShareSwitchIsOnWhateverTheirOwnRights) {
    Links.viewers = {Links.Viewer("a", false, false), Links.Viewer("b", true, true)};
    Relay(false).SendClipBoardTXTToPeers(QStringLiteral("x/y"));
    EXPECT_TRUE(Links.viewerLines.isEmpty());
    Relay(true).SendClipBoardTXTToPeers(QStringLiteral("x/y"));
    EXPECT_EQ(Links.viewerLines, (QStringList{QStringLiteral(R"(a {"command":"SECLTXT","txt":"x/y"})"),
                                              QStringLiteral(R"(b {"command":"SECLTXT","txt":"x/y"})")}));
}

TEST_F(ClipboardRelayTest, CopiedFilesReachEachPeerInTheFormItCanFetch) {
    const QString current = QStringLiteral(R"({"numfiles":"2","file0":{"type":"F"},"file1":{"type":"D"}})");
    const QString older = QStringLiteral(R"({"numfiles":"1","file0":{"type":"F"}})");
    // JSON file transfer: a computer above 4.7.4.5.
    Links.peers = {Peer("1", 40301001),                           // takes no files
                   Peer("2", 40704006),                           // the new form
                   Peer("3", 40504005),                           // the older form
                   Peer("4", 40704006, true, false),              // shares no files
                   Peer("5", 40704006, false, true)};             // no clipboard, but the switch is on
    Relay(true).SendClipBoardFileToPeers(current, older);
    const std::vector<Sent> sent = Links.sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].id, QStringLiteral("2"));
    EXPECT_EQ(sent[0].data, Utf16LeBytes(current));
    EXPECT_EQ(sent[0].how, QStringLiteral("pack:%1").arg(int(PkT_ClipFile)));
    EXPECT_EQ(sent[1].id, QStringLiteral("3"));
    EXPECT_EQ(sent[1].data, Utf16LeBytes(older));
    EXPECT_EQ(sent[2].id, QStringLiteral("5"));
}

TEST_F(ClipboardRelayTest, OnlyFoldersCopiedSendNothingToAPeerWithoutJsonFileTransfer) {
    Links.peers = {Peer("3", 40504005)};
    Relay(true).SendClipBoardFileToPeers(QStringLiteral(R"({"numfiles":"1","file0":{"type":"D"}})"), QString());
    EXPECT_TRUE(Links.sent().empty());
    // Nothing copied: nothing at all, not even to the viewers.
    Links.viewers = {Links.Viewer("a", true, true)};
    Relay(true).SendClipBoardFileToPeers(QString(), QString());
    EXPECT_TRUE(Links.viewerLines.isEmpty());
}

TEST_F(ClipboardRelayTest, ViewerLinksGetTheFilesWhenClipboardAndFileRightsAllow) {
    Links.viewers = {Links.Viewer("own-clipboard", true, true), Links.Viewer("no-clipboard", false, true),
                     Links.Viewer("no-files", true, false)};
    Relay(false).SendClipBoardFileToPeers(QStringLiteral("{}"), QString());
    EXPECT_EQ(Links.viewerLines, QStringList{QStringLiteral(R"(own-clipboard {"command":"SECLFIL","values":"{}"})")});
    Links.viewerLines.clear();
    Relay(true).SendClipBoardFileToPeers(QStringLiteral("{}"), QString());
    EXPECT_EQ(Links.viewerLines.size(), 2);
}

TEST_F(ClipboardRelayTest, AControllersClipboardIsKeptHandedOverOrPlacedByItsVersion) {
    ClipboardRelay relay = Relay(true);
    const auto newer = Peer("7", 40301002, true, true, QStringLiteral("MAC"));
    const auto older = Peer("8", 40301001);
    relay.RTCDesktopControlReceiveClipboard(newer, QStringLiteral("CLIPFILE"), QStringLiteral("{files}"));
    EXPECT_EQ(GV_ClipBoardReceived.Format(), QStringLiteral("CLIPFILE"));
    EXPECT_EQ(GV_ClipBoardReceived.id(), QStringLiteral("7"));
    relay.RTCDesktopControlReceiveClipboard(newer, QStringLiteral("READ"), QString());
    EXPECT_EQ(CacheHandedOver, QStringList{QStringLiteral("MAC")});

    relay.RTCDesktopControlReceiveClipboard(older, QStringLiteral("CLIPFILE"), QStringLiteral("{files}"));
    relay.RTCDesktopControlReceiveClipboard(older, QStringLiteral("CLIPTXT"), QStringLiteral("typed"));
    EXPECT_EQ(Placed, QStringList{QStringLiteral("typed")});
}

TEST_F(ClipboardRelayTest, WhileTheSessionIsLockedAControllersClipboardChangesNothing) {
    ClipboardRelay relay = Relay(true, true);
    relay.RTCDesktopControlReceiveClipboard(Peer("7", 40301002), QStringLiteral("CLIPTXT"), QStringLiteral("a"));
    relay.RTCDesktopControlReceiveClipboard(Peer("7", 40301002), QStringLiteral("READ"), QString());
    relay.RTCDesktopControlReceiveClipboard(Peer("8", 40301001), QStringLiteral("CLIPTXT"), QStringLiteral("b"));
    EXPECT_TRUE(GV_ClipBoardReceived.Format().isEmpty());
    EXPECT_TRUE(CacheHandedOver.isEmpty());
    EXPECT_TRUE(Placed.isEmpty());
}

// A controller the host did not grant the clipboard neither fills the kept clipboard, nor hands
// it over, nor writes the local clipboard, whatever its version.
TEST_F(ClipboardRelayTest, AControllerWithoutTheClipboardRightChangesNothing) {
    ClipboardRelay relay = Relay(true);
    GV_ClipBoardReceived.setClip(QStringLiteral("9"), QStringLiteral("CLIPTXT"), QStringLiteral("kept"));
    const auto newer = Peer("7", 40704006, false);
    for (const char* format : {"CLIPTXT", "CLIPFILE", "READ"})
        relay.RTCDesktopControlReceiveClipboard(newer, QLatin1String(format), QStringLiteral("from 7"));
    relay.RTCDesktopControlReceiveClipboard(Peer("8", 40301001, false), QStringLiteral("CLIPTXT"), QStringLiteral("b"));
    EXPECT_EQ(GV_ClipBoardReceived.id(), QStringLiteral("9"));
    EXPECT_EQ(GV_ClipBoardReceived.AsText(), QStringLiteral("kept"));
    EXPECT_TRUE(CacheHandedOver.isEmpty());
    EXPECT_TRUE(Placed.isEmpty());
}

// The files of a copy are offered to each peer that is told of them, before it is told, and to
// no other: the peer's fetch of a file of the list passes the transfer's gate, of others not.
TEST_F(ClipboardRelayTest, CopiedFilesAreOfferedToThePeersToldOfThem) {
    struct Offer {
        QString id;
        QStringList files;
        size_t sentBefore;
    };
    std::vector<Offer> offers;
    HostSessionLinks links = Links.links();
    links.offerFiles = [&](const QString& id, const QStringList& files) { offers.push_back({id, files, Links.sent().size()}); };
    ClipboardRelay relay({.links = links, .shareClipboard = [] { return true; }});
    const QString current = QStringLiteral(
        R"({"numfiles":"4","file0":{"filename":"a.txt","folder":"C:\\home\\u","type":"F","fSize":"3"},)"
        R"("file1":{"filename":"b.txt","folder":"C:\\home\\u\\dir","relativepath":"dir\\sub","type":"F","fSize":"1"},)"
        R"("file2":{"folder":"C:\\home\\u\\dir","type":"D","fSize":"0"},)"
        R"("file3":{"filename":"empty.txt","folder":"C:\\home\\u","type":"F","fSize":"0"}})");
    Links.peers = {Peer("2", 40704006), Peer("4", 40704006, true, false), Peer("6", 40301001)};
    relay.SendClipBoardFileToPeers(current, QString());
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].id, QStringLiteral("2"));
    EXPECT_EQ(offers[0].files, (QStringList{QStringLiteral("/home/u/a.txt"), QStringLiteral("/home/u/dir/sub/b.txt")}));
    EXPECT_EQ(offers[0].sentBefore, 0u);
    EXPECT_EQ(Links.sent().size(), 1u);
}

// The X clipboard: runs only on an X server (the test's _on_xvfb run).
TEST(ClipboardRelayXClipboard, AnOlderControllersTextIsOnTheXClipboardWithTheProgramsOwnFormat) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    ASSERT_TRUE(GF_ProgramClipboard());
    ClipboardRelay relay({.sessionLocked = [] { return false; }});
    // The component raises the event on a thread of its own; the write is handed to this thread.
    std::thread component([&] {
        relay.RTCDesktopControlReceiveClipboard(Peer("8", 40301001), QStringLiteral("CLIPTXT"),
                                                QStringLiteral("from the controller"));
    });
    ASSERT_TRUE(PumpQtUntil([] { return QGuiApplication::clipboard()->text() == QStringLiteral("from the controller"); },
                            10s));
    component.join();

    // Another X client reads it while this process answers the selection requests.
    EXPECT_EQ(QString::fromUtf8(RunXclip({QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")})),
              QStringLiteral("from the controller"));
    const QString targets = QString::fromUtf8(RunXclip(
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"), QStringLiteral("-t"),
         QStringLiteral("TARGETS")}));
    EXPECT_TRUE(targets.contains(QLatin1String(GV_CF_DataObject))) << targets.toStdString();
}

}  // namespace
