// What a peer sends on its command channel and as byte packets, as the session component routes
// it: a JSON object never reaches the text dispatcher; the JSON commands of the session
// ("LogonActive" asked and answered); the byte path chosen per packet; and whole file transfers
// between two components, whose commands, chunk packets and folder listings reach the transfer
// dispatcher once each, off the main thread.

#include "foundation/wire_path.h"
#include "tests/support/desktop_control_fixture.h"
#include "tests/support/fake_peer.h"
#include "tests/support/file_helpers.h"
#include "tests/support/session_component_pair.h"
#include "transport/zrtc_file_transfer.h"

#include <QDir>
#include <atomic>
#include <thread>

namespace {

class ReceivedDataTest : public DesktopControlFixture {
protected:
    // A controller this side hosts.
    static std::shared_ptr<FakePeer> Peer(const QString& id, bool onlyViewing = false) {
        auto peer = std::make_shared<FakePeer>(id, QStringLiteral("PC"), 40800001, TPType_Control);
        peer->UpdateInfo([&](TPeerInfo& info) { info.OnlyWieving = onlyViewing; });
        return peer;
    }
    // The client delivers on its own threads.
    void Deliver(const std::shared_ptr<IPeer>& peer, const QString& text) {
        std::thread([&] { Control->ClientWebRTCReceiveData(peer, text); }).join();
    }
};

TEST_F(ReceivedDataTest, AJsonObjectNeverReachesTheTextDispatcher) {
    LogEverything();
    int contacts = 0;
    Control->EditEvents([&](TZRTCDesktopControlEvents& events) {
        events.on<control_event::OnPeerEvent>([&](const control_event::OnPeerEvent&) { ++contacts; });
    });
    // Shown: how the text dispatcher's line names the text; none for a text it never sees.
    const struct {
        const char* text;
        const char* shown;
    } rows[] = {
        {R"({"Command":"Nothing"})", nullptr},
        {R"({})", nullptr},
        {R"({"Text":"|ARUAL|"})", nullptr},
        {R"({"Command":"SimulateInput"})", nullptr},
        {R"({"Command":"LogonActive","Text":"abc","Status":"0"})", nullptr},
        {R"({"Command":"StopTransferFile","FileId":"00"})", nullptr},  // no engine is bound
        {R"(  {"Command":"|Exec|CCall|"}  )", nullptr},
        {"|ARUAL|", "|ARUAL| of 7 characters"},
        {"[1,2]", "no command of 5 characters"},
        {R"({"Command":"Nothing")", "a JSON object of 20 characters"},
    };
    for (const auto& row : rows)
        Deliver(Peer(QStringLiteral("c1")), QString::fromUtf8(row.text));
    const QString log = LogText();
    const QString heading = QStringLiteral("[ClientWebRTCReceiveData]: c1 ");
    int shown = 0;
    for (const auto& row : rows) {
        if (!row.shown)
            continue;
        ++shown;
        EXPECT_TRUE(log.contains(heading + QString::fromUtf8(row.shown))) << row.text;
    }
    EXPECT_EQ(log.count(heading), shown);
    // Only the texts the text dispatcher read tell the program the peer is alive.
    EXPECT_EQ(contacts, 3);
}

TEST_F(ReceivedDataTest, TheLogNamesAReceivedTextByItsWordAndLengthNeverByItsFields) {
    LogEverything();
    // Each text carries a secret in a field: a sign-in password, a typed text, a field of a text
    // whose handling fails (its failure line), a text that never closes its word.
    const struct {
        const char* text;
        const char* shown;
    } rows[] = {
        {"|CLogin|operator|S3cr3t-Pa55|", "|CLogin| of 29 characters"},
        {R"({"Command":"SimulateInput","Value":"S3cr3t-Typed","KeyboardLayout":"00000409"})",
         R"({"Command":"SimulateInput"} of 78 characters)"},
        {"|CHSRes|abc|S3cr3t-Mode|0|", "(|CHSRes| of 26 characters) EX: "},
        {"|CLoginS3cr3t-Unclosed-And-Longer-Than-Any-Word", "|CLoginS3cr3t-Unclosed-And-Longer| of 47 characters"},
    };
    for (const auto& row : rows)
        Deliver(Peer(QStringLiteral("c1")), QString::fromUtf8(row.text));
    const QString log = LogText();
    for (const auto& row : rows)
        EXPECT_TRUE(log.contains(QString::fromUtf8(row.shown))) << row.shown;
    EXPECT_FALSE(log.contains(QStringLiteral("Pa55")));
    EXPECT_FALSE(log.contains(QStringLiteral("S3cr3t-Typed")));
    EXPECT_FALSE(log.contains(QStringLiteral("S3cr3t-Mode")));
    EXPECT_FALSE(log.contains(QStringLiteral("Than-Any-Word")));
}

TEST_F(ReceivedDataTest, TheLockScreenQuestionIsAnsweredOnlyWhileTheSessionIsLocked) {
    std::atomic<bool> locked{false};
    Control = TZRTCDesktopControl::Create({.InputInjector = Injector,
                                           .DropPathSource = DropPaths,
                                           .SessionLockState = [&](QString& reason) {
                                               reason = QStringLiteral("test");
                                               return locked.load();
                                           }});
    const auto client = MakeClient();
    Control->SetClientWebRTC(client);
    const auto peer = AddPeer(*client, QStringLiteral("c1"));
    ASSERT_NE(peer, nullptr);
    const QString answer = QStringLiteral(R"({"Command":"LogonActive","Text":"abc","Status":"1"})");
    // The question is a controller's, the answer a host's: the same peer plays each in turn.
    const struct {
        const char* name;
        TPeerType role;
        bool locked;
        bool onlyViewing;
        const char* text;
        bool answered;
        const char* clipboardOnLogon;  // afterwards
    } rows[] = {
        {"question, locked", TPType_Control, true, false, R"({"Command":"LogonActive","Text":"abc"})", true, ""},
        {"question, unlocked", TPType_Control, false, false, R"({"Command":"LogonActive","Text":"abc"})", false, ""},
        {"question of a view-only controller", TPType_Control, true, true, R"({"Command":"LogonActive","Text":"abc"})",
         false, ""},
        {"question without text", TPType_Control, true, false, R"({"Command":"LogonActive","Text":""})", false, ""},
        {"question of a host", TPType_Host, true, false, R"({"Command":"LogonActive","Text":"abc"})", false, ""},
        {"answer 0", TPType_Host, false, false, R"({"Command":"LogonActive","Text":"abc","Status":"0"})", false, ""},
        {"answer of a host that lets this side only view", TPType_Host, false, true,
         R"({"Command":"LogonActive","Text":"abc","Status":"1"})", false, ""},
        {"answer of a controller", TPType_Control, false, false,
         R"({"Command":"LogonActive","Text":"abc","Status":"1"})", false, ""},
        {"answer 1", TPType_Host, false, false, R"({"Command":"LogonActive","Text":"abc","Status":"1"})", false, "abc"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Rtc()->ClearJournal();
        locked = row.locked;
        peer->UpdateInfo([&](TPeerInfo& info) {
            info.PeerType = row.role;
            info.OnlyWieving = row.onlyViewing;
        });
        Deliver(peer, QString::fromUtf8(row.text));
        EXPECT_EQ(SentTexts(), row.answered ? QStringList{answer} : QStringList{});
        EXPECT_EQ(Control->ClipboardOnLogon(), QLatin1String(row.clipboardOnLogon));
    }
    EndComponent(client);
}

TEST_F(ReceivedDataTest, BytePacketsOfNewerPcPeersAreQueued) {
    const struct {
        const char* device;
        int32_t version;
        bool queued;
    } rows[] = {
        {"PC", 40301001, false}, {"PC", 40301002, true}, {"PC", 40800001, true},
        {"IOS", 40800001, false}, {"MAC", 40301002, false}, {"PC", 0, false},
    };
    for (const auto& row : rows) {
        const auto peer = std::make_shared<FakePeer>(QStringLiteral("c1"), QLatin1String(row.device), row.version);
        Control->ClientWebRTCReceiveDataByte(peer, QByteArray("not a chunk"));
        EXPECT_EQ(Control->IsNewProcedure(), row.queued) << row.device << " " << row.version;
    }
}

// --- Whole transfers between two components -------------------------------------------------------

struct FormCase {
    const char* name;
    int32_t version;  // how each side sees the other: ours (JSON, queued chunks) or old (text, at once)
};
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class TransfersBetweenComponents : public SessionComponentPair, public ::testing::WithParamInterface<FormCase> {
protected:
    void SetUp() override {
        SessionComponentPair::SetUp();
        ASSERT_TRUE(Files.isValid());
        for (Side* side : {&Host, &Controller}) {
            // The host lets its controller share files (the rights of its admission).
            side->Peer->UpdateInfo([](TPeerInfo& info) {
                info.FullversionRemote = GetParam().version;
                info.ConnectionStatus = pcCONNECTED;
                info.ShareFiles = true;
                info.OnlyWieving = false;
            });
            auto engine = std::make_shared<TZRTCFileTransfer>();
            engine->SetTempPath(Root(*side) + QStringLiteral("/ZandrexRemoteTemp/"));
            side->Control->SetFileTransfer(engine);
            side->Control->SetLogActive(true);  // the engine logs beside the component
            Engines.push_back(engine);
        }
    }
    void TearDown() override {
        // Each component goes here on the main thread, once no engine worker holds it any more (a
        // completion still being sent): a component whose last reference fell on an engine's
        // worker would end its engine under that worker.
        std::vector<std::shared_ptr<TZRTCDesktopControl>> held{Host.Control, Controller.Control};
        SessionComponentPair::TearDown();
        for (const auto& control : held)
            PumpUntil([&] { return control.use_count() == 1; });
        held.clear();
        Engines.clear();
    }
    QString Root(const Side& side) const {
        return Files.path() + (&side == &Host ? QStringLiteral("/host") : QStringLiteral("/controller"));
    }
    TZRTCFileTransfer& Engine(const Side& side) { return *Engines[&side == &Host ? 0 : 1]; }
    // Pumps the main thread, which carries the engines' events, until Done holds.
    template <class Pred>
    static bool PumpUntil(Pred&& Done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!Done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // The user's requests are made where sends may wait: never on the main thread.
    template <class Work>
    static void OffTheMainThread(Work&& work) {
        std::thread(std::forward<Work>(work)).join();
    }
    static QByteArray Content(qsizetype size, char seed) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char(seed + i * 7 + i / 251);
        return bytes;
    }

    QTemporaryDir Files;
    std::vector<std::shared_ptr<TZRTCFileTransfer>> Engines;
};

TEST_P(TransfersBetweenComponents, APushedFileArrivesWholeAndEachChunkIsWrittenOnce) {
    const QByteArray content = Content(3 * kFileTransferChunkLength + 123, 'a');
    const QString source = Root(Controller) + QStringLiteral("/src/push.bin");
    ASSERT_TRUE(QDir().mkpath(Root(Controller) + QStringLiteral("/src")));
    ASSERT_TRUE(WriteWholeFile(source, content));
    const QString target = Root(Host) + QStringLiteral("/in");
    ASSERT_TRUE(QDir().mkpath(target));
    OffTheMainThread([&] {
        Engine(Controller).PrepareToTransferLocalFiles({source}, QString::fromLatin1(kHostId), WireFolder(target),
                                                       QStringLiteral("PC"), QStringLiteral("PC"), true, false, 1);
    });
    ASSERT_TRUE(PumpUntil([&] { return ReadWholeFile(target + QStringLiteral("/push.bin")) == content; }));
    EXPECT_TRUE(PumpUntil([&] { return Engine(Host).BytesReceived() >= content.size(); }));
    EXPECT_EQ(Engine(Host).BytesReceived(), content.size());
}

TEST_P(TransfersBetweenComponents, AFetchedFolderComesThroughItsListing) {
    const QString folder = Root(Host) + QStringLiteral("/shared");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    ASSERT_TRUE(WriteWholeFile(folder + QStringLiteral("/a.txt"), Content(1000, 'x')));
    ASSERT_TRUE(WriteWholeFile(folder + QStringLiteral("/sub/b.txt"), Content(kFileTransferChunkLength + 1, 'y')));
    const QString target = Root(Controller) + QStringLiteral("/in");
    ASSERT_TRUE(QDir().mkpath(target));
    OffTheMainThread([&] {
        Engine(Controller).PrepareToRequestRemoteFiles(
            {QStringLiteral(".") + LocalPathToWire(folder) + QStringLiteral("|0")}, QString::fromLatin1(kHostId), target,
            QStringLiteral("PC"), true, false, 1);
    });
    EXPECT_TRUE(PumpUntil([&] {
        return ReadWholeFile(target + QStringLiteral("/shared/a.txt")) == Content(1000, 'x') &&
               ReadWholeFile(target + QStringLiteral("/shared/sub/b.txt")) == Content(kFileTransferChunkLength + 1, 'y');
    }));
}

// The host's rights reach the transfer: a view-only controller's fetch is refused there.
TEST_P(TransfersBetweenComponents, AViewOnlyControllerFetchesNothing) {
    Host.Peer->UpdateInfo([](TPeerInfo& info) { info.OnlyWieving = true; });
    const QString folder = Root(Host) + QStringLiteral("/private");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(WriteWholeFile(folder + QStringLiteral("/secret.txt"), "secret"));
    OffTheMainThread([&] {
        Engine(Controller).PrepareToRequestRemoteFiles(
            {QStringLiteral(".") + LocalPathToWire(folder) + QStringLiteral("|0")}, QString::fromLatin1(kHostId),
            Root(Controller), QStringLiteral("PC"), true, false, 1);
    });
    const QString hostLog = LogFolder(Host);
    EXPECT_TRUE(PumpUntil([&] {
        for (const QString& name : QDir(hostLog).entryList(QDir::Files))
            if (ReadWholeFile(hostLog + name).contains("[FileTransferDispatcher.RequestAllowed] refused SendMeDir"))
                return true;
        return false;
    }));
    EXPECT_FALSE(QFileInfo::exists(Root(Controller) + QStringLiteral("/private/secret.txt")));
}

INSTANTIATE_TEST_SUITE_P(Forms, TransfersBetweenComponents,
                         ::testing::Values(FormCase{"JsonAndQueuedChunks", 40800001}, FormCase{"TextAndChunksAtOnce", 40301001}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
