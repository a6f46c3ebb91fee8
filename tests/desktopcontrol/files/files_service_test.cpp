// The files service on its own, over a real client on the fake library and real files in a temp
// folder: what each kind of peer may do to this host's files (only a controller with the file
// right that does more than watch changes or lists anything, whether it asks by command or by a
// list), a listing that waits for its channel and gives up once the session stops, and the
// service's end waiting for the list it is handling and taking no list after.
#include "desktopcontrol/files/files_service.h"

#include "desktopcontrol/files/file_list_packets.h"
#include "desktopcontrol/session/session_binding.h"
#include "desktopcontrol/session/session_event_table.h"
#include "desktopcontrol/session/session_log.h"
#include "foundation/global_vars.h"
#include "foundation/wire_path.h"
#include "platform/desktop_attachment.h"
#include "tests/desktopcontrol/held_file_list_viewer.h"
#include "tests/support/fake_rtc_library.h"
#include "tests/support/poll_until.h"
#include "tests/support/scoped_environment.h"
#include "transport/peer_interface.h"
#include "transport/webrtc_client_vcl.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <stdexcept>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

class FilesServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(NoXServers.isValid());
        ASSERT_TRUE(Folder.isValid());
        DesktopAttachment::SetXSocketFolder(NoXServers.path());
        RtcLibraryFolder = QString::fromLocal8Bit(FakeRtcLibraryFolder());
        Client = std::make_shared<TWebRtcClientVcl>();
        ASSERT_TRUE(Client->ReadyForConnection());
        Client->SetActive(true);
        Binding.BindClient(Client, [](TWebRtcClientVcl&) {}, [](TWebRtcClientVcl&, uint64_t) {});
    }
    void TearDown() override {
        Service.reset();
        Binding.Release();
        Client.reset();
        RtcLibraryFolder = QString();
        DesktopAttachment::SetXSocketFolder(QString());
    }

    // A peer the client holds, connected: a controller of this host with the rights given, or a
    // host this side controls.
    std::shared_ptr<IPeer> Peer(const QString& id, bool controller, bool shareFiles, bool onlyWatching,
                                const QString& device = QStringLiteral("PC"), int32_t version = 40800001) {
        TPeerValues values;
        values.Device = device;
        values.FullRemoteVersion = version;
        const std::shared_ptr<IPeer> peer = Client->AddPeer(id, Client->FindEndPoint(), controller, values);
        EXPECT_NE(peer, nullptr);
        if (peer)
            ConnectWithFileRights(*peer, shareFiles, onlyWatching);
        return peer;
    }
    static FakeRtcState* Rtc() { return AttachFakeRtcLibrary(); }
    // What was sent to id since the journal was last cleared: its text commands and, tagged
    // "list ", its file-list packets.
    static QStringList SentTo(const QString& id) {
        QStringList sent;
        for (const FakeRtcSent& message : Rtc()->SentMessages()) {
            const std::string label = Rtc()->Channel(message.Channel).Label;
            if (!QString::fromStdString(label).endsWith(id))
                continue;
            const QString data = QString::fromStdString(message.Data);
            if (label.rfind("DataChannelFB_", 0) == 0)
                sent.append(QStringLiteral("list ") + data);
            else if (data.startsWith(QLatin1Char('0')))
                sent.append(data.mid(1));
        }
        return sent;
    }
    static bool Wait(const std::function<bool()>& Done) {
        return PollUntil(Done, [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); },
                         std::chrono::seconds(10));
    }
    QString Local(const QString& name) const { return Folder.path() + QLatin1Char('/') + name; }
    QString Wire(const QString& name) const { return LocalPathToWire(Local(name)); }
    static bool MakeFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x", 1) == 1;
    }

    ScopedEnvironment NoDisplay{"DISPLAY", std::string(":987")};
    QTemporaryDir NoXServers;
    QTemporaryDir Folder;
    std::shared_ptr<TWebRtcClientVcl> Client;
    SessionLog Log;
    SessionEventTable Events;
    SessionBinding Binding{Log};
    std::atomic<bool> Stopping{false};
    std::mutex ViewersLock;  // guards Viewers
    QHash<QString, std::shared_ptr<IWinViewer>> Viewers;
    std::unique_ptr<FilesService> Service = std::make_unique<FilesService>(
        SessionParts{Log, Events, Binding},
        FilesService::TWiring{.Viewer =
                                  [this](const QString& id) {
                                      std::lock_guard lock(ViewersLock);
                                      return Viewers.value(id);
                                  },
                              .Stopping = [this] { return Stopping.load(); },
                              .WithDispatcher = [this](const auto&) { return NoEngine(); }});

    // The dispatcher's stand-in: no engine; each use noted with its thread, FailWrite thrown at
    // the use of that number (1 for the first).
    bool NoEngine() {
        std::lock_guard lock(UsesLock);
        Uses.push_back(std::this_thread::get_id());
        if (int(Uses.size()) == FailWrite)
            throw std::runtime_error("write failed");
        return false;
    }
    std::vector<std::thread::id> DispatcherUses() {
        std::lock_guard lock(UsesLock);
        return Uses;
    }
    std::mutex UsesLock;  // guards Uses
    std::vector<std::thread::id> Uses;
    std::atomic<int> FailWrite{0};
};

// Every way a peer can change or read this host's files, by the program's operations, by the
// peer's words and by a delete list, tried by each kind of peer: only a controller with the file
// right that does more than watch gets anything done or any answer; the others leave every file
// as it was and hear nothing.
TEST_F(FilesServiceTest, OnlyAControllerWithTheFileRightChangesOrListsThisHostsFiles) {
    const struct {
        const char* peer;
        bool controller;
        bool shareFiles;
        bool onlyWatching;
        bool allowed;
    } rows[] = {
        {"controller with the file right", true, true, false, true},
        {"controller that only watches", true, true, true, false},
        {"controller without the file right", true, false, false, false},
        {"host this side controls", false, true, false, false},
    };
    using namespace peer_message;
    HostFileManager& host = Service->Host();
    int row = 0;
    for (const auto& r : rows) {
        for (const bool words : {false, true}) {
            SCOPED_TRACE(std::string(r.peer) + (words ? ", by words" : ", by operations"));
            const QString id = QStringLiteral("p%1").arg(row);
            const QString dir = QStringLiteral("r%1/").arg(row++);
            ASSERT_TRUE(QDir(Folder.path()).mkpath(dir + QStringLiteral("tree/inner")));
            for (const char* name : {"a.txt", "c.txt", "e.txt"})
                ASSERT_TRUE(MakeFile(Local(dir + QLatin1String(name))));
            const std::shared_ptr<IPeer> peer = Peer(id, r.controller, r.shareFiles, r.onlyWatching);
            ASSERT_NE(peer, nullptr);
            Rtc()->ClearJournal();
            const QString a = Wire(dir + QStringLiteral("a.txt")), b = Wire(dir + QStringLiteral("b.txt"));
            const QString c = Wire(dir + QStringLiteral("c.txt")), tree = Wire(dir + QStringLiteral("tree"));
            const QString made = Wire(dir + QStringLiteral("New"));

            if (words) {
                host.RenameRequested(peer, id, RenameRequest{a, b});
                host.MakeFolderRequested(peer, id, MakeFolderRequest{made});
                host.DeleteRequested(peer, id, DeleteRequest{{QLatin1Char('.') + tree, c}});
                host.ListRequested(peer, id, QString(), FolderListRequest{made});
            } else {
                host.Rename(id, a, b);
                host.MakeFolder(id, made);
                host.Delete(id, QLatin1Char('.') + tree + QLatin1Char('<') + c + QLatin1Char('<'));
                host.SendListing(id, made, false);
            }
            Service->Received(peer, QLatin1Char('R'), Wire(dir + QStringLiteral("e.txt")).toUtf8() + "\r\n");
            ASSERT_TRUE(Wait([&] { return Service->PendingLists(id) == 0; }));

            EXPECT_EQ(QFile::exists(Local(dir + QStringLiteral("a.txt"))), !r.allowed);
            EXPECT_EQ(QFile::exists(Local(dir + QStringLiteral("b.txt"))), r.allowed);
            EXPECT_EQ(QFileInfo(Local(dir + QStringLiteral("New"))).isDir(), r.allowed);
            EXPECT_EQ(QFileInfo::exists(Local(dir + QStringLiteral("tree"))), !r.allowed);
            EXPECT_EQ(QFile::exists(Local(dir + QStringLiteral("c.txt"))), !r.allowed);
            EXPECT_EQ(QFile::exists(Local(dir + QStringLiteral("e.txt"))), !r.allowed);
            const QStringList answers =
                !r.allowed
                    ? QStringList()
                    : QStringList{QStringLiteral("|DCreated|") + made + QLatin1Char('|'),
                                  QStringLiteral("|FDeleted|") + tree + QLatin1Char('|'),
                                  QStringLiteral("|FsDeleted|") + c + QStringLiteral("<|"),
                                  QStringLiteral("list 2L") + made + QStringLiteral("\r\n"),
                                  QStringLiteral("list ") + QString::fromUtf8(FileListPacketPC(
                                                                {Wire(dir + QStringLiteral("e.txt"))}, QLatin1Char('D')))};
            EXPECT_EQ(SentTo(id), answers);
        }
    }
}

// A listing whose channel refuses it is tried again until it goes, and given up, unsent, once the
// session asks its workers to stop or the peer is gone.
TEST_F(FilesServiceTest, AListWaitsForItsChannelUntilItGoesTheSessionStopsOrThePeerGoes) {
    const std::shared_ptr<IPeer> peer = Peer(QStringLiteral("c1"), true, true, false);
    ASSERT_NE(peer, nullptr);
    const struct {
        const char* what;
        int refused;
        bool stopping;
        TPeerConnectionStatus status;
        bool sent;
    } rows[] = {
        {"taken at the third try", 2, false, pcCONNECTED, true},
        {"the session stops", 0, true, pcCONNECTED, false},
        {"the peer is gone", 0, false, pcCLOSED, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Rtc()->ClearJournal();
        {
            std::lock_guard lock(Rtc()->Lock);
            Rtc()->RefuseSends = r.refused;
        }
        Stopping = r.stopping;
        peer->UpdateInfo([&](TPeerInfo& info) { info.ConnectionStatus = r.status; });
        EXPECT_EQ(Service->Host().SendList(QStringLiteral("c1"), {QStringLiteral("x")}, QLatin1Char('S')), r.sent);
        EXPECT_EQ(SentTo(QStringLiteral("c1")), r.sent ? QStringList{QStringLiteral("list 2Sx\r\n")} : QStringList());
    }
}

// A newer PC peer's chunk packets are written one after the other on the service's executor, never
// on the delivering thread, and a write that fails leaves the next ones to go; an older peer's, or
// another device's, is written at once on the delivering thread, or off the main thread when it
// arrives there. Once the service has ended, no packet is written.
TEST_F(FilesServiceTest, ChunkPacketsAreWrittenInTurnOnTheExecutorOrAtOnceForOlderPeers) {
    const struct {
        const char* peer;
        const char* device;
        int32_t version;
        bool onMainThread;
        bool queued;
    } rows[] = {
        {"newer PC", "PC", 40301002, false, true},
        {"older PC", "PC", 40301001, false, false},
        {"newer Mac", "MAC", 40800001, false, false},
        {"older PC, on the main thread", "PC", 40301001, true, false},
    };
    const auto deliver = [&](bool onMainThread, const std::function<void()>& Call) {
        if (onMainThread) {
            Call();
            return std::this_thread::get_id();
        }
        std::thread delivering(Call);
        const std::thread::id id = delivering.get_id();
        delivering.join();
        return id;
    };
    int row = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.peer);
        const QString id = QStringLiteral("c%1").arg(row++);
        const std::shared_ptr<IPeer> peer = Peer(id, true, true, false, QLatin1String(r.device), r.version);
        ASSERT_NE(peer, nullptr);
        {
            std::lock_guard lock(UsesLock);
            Uses.clear();
        }
        const int packets = r.queued ? 5 : 1;
        FailWrite = r.queued ? 3 : 0;
        const std::thread::id delivering = deliver(r.onMainThread, [&] {
            for (int i = 0; i < packets; ++i)
                Service->ChunkPacketReceived(peer, QByteArray("not a chunk"));
        });
        EXPECT_EQ(Service->NewProcedure(), r.queued);
        ASSERT_TRUE(Wait([&] { return int(DispatcherUses().size()) == packets; }));
        const std::vector<std::thread::id> uses = DispatcherUses();
        for (const std::thread::id& writer : uses) {
            EXPECT_EQ(writer, uses.front());
            EXPECT_EQ(writer == delivering, !r.queued && !r.onMainThread);
        }
    }
    Service->Close();
    Service->ChunkPacketReceived(Peer(QStringLiteral("late"), true, true, false), QByteArray("not a chunk"));
    EXPECT_EQ(DispatcherUses().size(), 1u) << "written after the end";
}

// The service's end waits for the list it is handling (the viewer's call returns first) and hands
// no list to anyone after it.
TEST_F(FilesServiceTest, ItsEndWaitsForTheListUnderWayAndTakesNoListAfter) {
    std::mutex orderLock;
    std::vector<std::string> order;
    const auto note = [&](const char* step) {
        std::lock_guard lock(orderLock);
        order.emplace_back(step);
    };
    const auto held = std::make_shared<HeldFileListViewer>([&] { note("viewer done"); });
    {
        std::lock_guard lock(ViewersLock);
        Viewers.insert(QStringLiteral("h1"), held);
    }
    const std::shared_ptr<IPeer> host = Peer(QStringLiteral("h1"), false, false, false);
    ASSERT_NE(host, nullptr);

    Service->Received(host, QLatin1Char('L'), "C:\\x\r\n");
    ASSERT_TRUE(Wait([&] { return held->Entered() == 1; }));
    std::thread closing([&] {
        Service->Close();
        note("closed");
    });
    held->Release();
    closing.join();
    EXPECT_EQ(order, (std::vector<std::string>{"viewer done", "closed"}));

    Service->Received(host, QLatin1Char('L'), "C:\\y\r\n");
    EXPECT_EQ(held->Entered(), 1);
}

}  // namespace
