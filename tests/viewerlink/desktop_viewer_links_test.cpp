// The road of a host's frames to its desktop viewer through the local service, with the
// companion stand-in as the viewer: the first frame starts a viewer and greets it, later frames
// reuse the link in their order, a viewer that never listens is ended and leaves nothing behind,
// and a viewer that closes its pipe leaves the registry after the chat and the statistics heard
// of it.

#include "companions/chat_forwarding.h"
#include "foundation/db_user.h"
#include "foundation/pipe_json.h"
#include "foundation/text_digests.h"
#include "foundation/xor_hex_scrambler.h"
#include "server/rest_thread.h"
#include "tests/support/companion_process.h"
#include "tests/support/program_log_capture.h"
#include "tests/viewerlink/viewer_road_fixture.h"
#include "tools/localservice/local_service_core.h"

#include <atomic>
#include <thread>

namespace {

const QString kOfferPayload = QStringLiteral(R"({"type":"offer","sdp":"v=0\r\ns=- \u00e9\r\n"})");

QString CandidatePayload(int port) {
    return QStringLiteral(R"({"label":0,"id":"0","candidate":"candidate:1 1 UDP 2122260223 127.0.0.1 %1 typ host"})").arg(port);
}

// The host's offer and two candidates, as it sends them.
QStringList HostFrames(const ScriptedSignallingClient& host, const QString& to) {
    return {host.peerMessage(to, QStringLiteral("offer"), kOfferPayload),
            host.peerMessage(to, QStringLiteral("candidate"), CandidatePayload(50000)),
            host.peerMessage(to, QStringLiteral("candidate"), CandidatePayload(50001))};
}

// The web API's relay-server requests the service received after `before`.
int RelayServerRequestsAfter(LocalService& service, uint64_t before) {
    int asked = 0;
    for (const JournalEntry& entry : service.journal().entriesFrom(before + 1))
        if (entry.kind == JournalKind::Request && entry.path.contains(QStringLiteral("/api/iceservers")))
            ++asked;
    return asked;
}

}  // namespace

class DesktopViewerLinksTest : public ViewerRoadTest {};

TEST_F(DesktopViewerLinksTest, TheFirstOfferStartsAViewerThatGetsHelloThenEveryFrameInOrder) {
    const auto host = TargetHost();
    const QStringList sent = HostFrames(*host, OwnId);
    for (const QString& frame : sent)
        host->send(frame);
    ASSERT_TRUE(PumpUntil([&] { return StartedViewers().size() == 1; }));
    const uint32_t viewer = StartedViewers().front();
    ASSERT_GT(viewer, 1u);
    ASSERT_TRUE(AwaitViewerLines(viewer, 1 + sent.size())) << ViewerLines(viewer).join(QLatin1Char('\n')).toStdString();

    const QStringList lines = ViewerLines(viewer);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral(R"({"command":"HELLO","hostpassword":")") +
                                    GetSHA256Hex(QStringLiteral("secret-1234")) + QLatin1Char('"')))
        << lines[0].toStdString();
    EXPECT_EQ(lines.mid(1), sent);  // byte for byte, in the order the host sent them
    const QStringList arguments = ViewerArguments(viewer);
    EXPECT_TRUE(arguments.contains(QStringLiteral("-idhost=") + host->id())) << arguments.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(arguments.contains(QStringLiteral("-device=PC"))) << arguments.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(StartedViewers().size(), 1u);  // the candidates reused the link

    EXPECT_TRUE(GV_NewConnectionParam.get().ResponceReceived);
    EXPECT_TRUE(Links->HasViewer(host->id()));
    const TViewerList::Link link = Links->list()->GF_GetViewer(host->id());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->pipeName(), QStringLiteral("desktopviewerpipe%1").arg(viewer));
    EXPECT_EQ(link->state()._device, QStringLiteral("PC"));
    EXPECT_EQ(link->state()._VideoQuality, VQ_Medium);
    EXPECT_FALSE(link->TryToConnect());  // already connected
    EXPECT_TRUE(link->connected());
}

TEST_F(DesktopViewerLinksTest, AViewerThatListensAfterThreeSecondsStillGetsHelloAndTheFramesInOrder) {
    qputenv("ZR_COMPANION_SCRIPT_DESKVIEWER", "delay-listen 3000\n");
    RealTimeClockDriver driver(Clock);
    const auto host = TargetHost();
    const QStringList sent = HostFrames(*host, OwnId);
    for (const QString& frame : sent)
        host->send(frame);
    ASSERT_TRUE(PumpUntil([&] { return StartedViewers().size() == 1; }));
    const uint32_t viewer = StartedViewers().front();
    ASSERT_TRUE(AwaitViewerLines(viewer, 1 + sent.size(), 30s)) << ViewerLines(viewer).join(QLatin1Char('\n')).toStdString();
    const QStringList lines = ViewerLines(viewer);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral(R"({"command":"HELLO",)"))) << lines[0].toStdString();
    EXPECT_EQ(lines.mid(1), sent);
    EXPECT_EQ(StartedViewers().size(), 1u);
}

TEST_F(DesktopViewerLinksTest, AViewerThatNeverListensIsEndedAndTheAttemptFailsThenTheNextAttemptStartsAnew) {
    qputenv("ZR_COMPANION_SCRIPT_DESKVIEWER", "never-listen\n");
    const auto host = TargetHost();
    const QString offer = host->peerMessage(OwnId, QStringLiteral("offer"), kOfferPayload);
    // The relay is called on this thread as the dispatcher would; every sleep of the road moves
    // the clock, so the ten seconds pass at once and always the same way.
    const auto start = Clock.now();
    Clock.advanceWhenSleeping(std::this_thread::get_id());
    Relay->DoOnPeerMessage(offer);
    Clock.advanceWhenSleeping({});

    ASSERT_EQ(StartedViewers().size(), 1u);
    const uint32_t first = StartedViewers().front();
    EXPECT_GE(Clock.now() - start, 10001ms);
    EXPECT_LT(Clock.now() - start, 10400ms);
    EXPECT_TRUE(Log.text().contains(QStringLiteral("[TPrimaryForm.DoOnPeerMessage]offer pipe not connect after 10")))
        << Log.text().toStdString();
    EXPECT_TRUE(PollUntil([&] { return !ProcessRuns(first); }, [] { std::this_thread::sleep_for(20ms); }, 10s));
    EXPECT_EQ(Links->list()->GF_GetViewer(host->id()), nullptr);
    EXPECT_FALSE(Links->HasViewer(host->id()));
    EXPECT_FALSE(Links->ShowViewer(host->id()));  // a new connection is not turned into GOFOGRD
    EXPECT_FALSE(GV_NewConnectionParam.get().ResponceReceived);
    EXPECT_EQ(GV_NewConnectionParam.get().ErrorType, QStringLiteral("NOVIEWER"));

    // The next attempt of the same host: a new viewer, greeted, and the frame delivered.
    qunsetenv("ZR_COMPANION_SCRIPT_DESKVIEWER");
    GV_NewConnectionParam.update([](TNewConnectionParam& attempt) { attempt.SetErrorCode(QString()); });
    host->send(offer);
    ASSERT_TRUE(PumpUntil([&] { return StartedViewers().size() == 2; }));
    const uint32_t second = StartedViewers().back();
    EXPECT_NE(second, first);
    ASSERT_TRUE(AwaitViewerLines(second, 2));
    EXPECT_EQ(ViewerLines(second).last(), offer);
    EXPECT_TRUE(GV_NewConnectionParam.get().ResponceReceived);
}

TEST_F(DesktopViewerLinksTest, DebugViewerIsUsedAsGivenAndNothingIsStarted) {
    CompanionProcess viewer({.program = QStringLiteral(ZR_COMPANION),
                             .word = QStringLiteral("DESKVIEWER"),
                             .folderName = QString(),
                             .arguments = {QStringLiteral("--role=DESKVIEWER")},
                             .script = QString(),
                             .recordsFolder = Records});
    ASSERT_TRUE(viewer.started());
    ASSERT_TRUE(viewer.waitForLog(QStringLiteral("serving desktopviewerpipe")));
    GV_DebugViewerPID = int32_t(viewer.pid());
    const auto host = TargetHost();
    const QString offer = host->peerMessage(OwnId, QStringLiteral("offer"), kOfferPayload);
    host->send(offer);
    ASSERT_TRUE(PumpUntil([&] { return viewer.receivedLines().size() >= 2; }));
    EXPECT_EQ(viewer.receivedLines().last(), offer);
    EXPECT_TRUE(StartedViewers().empty());
}

TEST_F(DesktopViewerLinksTest, AFrameHoldingALineEndIsRefusedAndStartsNothing) {
    const auto host = TargetHost();
    // A frame pretty-printed by some host: valid JSON, but two lines on the pipe.
    const QString frame = host->peerMessage(OwnId, QStringLiteral("offer"), kOfferPayload).replace(QStringLiteral(",\"to\""), QStringLiteral(",\n\"to\""));
    Relay->DoOnPeerMessage(frame);
    EXPECT_TRUE(StartedViewers().empty());
    EXPECT_EQ(Links->list()->size(), 0);
    EXPECT_EQ(GV_NewConnectionParam.get().ErrorType, QStringLiteral("NOVIEWER"));
}

TEST_F(DesktopViewerLinksTest, AViewerClosingItsPipeClosesChatRoomAndStatisticsThenLeavesTheRegistry) {
    const uint32_t chat = GF_StartZRChatExe(false);
    ASSERT_GT(chat, 1u);
    GV_PID_Chat = int32_t(chat);
    ASSERT_TRUE(PumpUntil([] { return GV_PipeServer()->GetIdClientType(TCT_Chat) >= 0; }));
    qputenv("ZR_COMPANION_SCRIPT_DESKVIEWER", "on DISEXT close\n");
    const auto host = TargetHost();
    host->send(host->peerMessage(OwnId, QStringLiteral("offer"), kOfferPayload));
    ASSERT_TRUE(PumpUntil([&] { return Links->HasViewer(host->id()); }));
    const TViewerList::Link link = Links->list()->GF_GetViewer(host->id());

    // The statistics record the viewer's request opened.
    TRestThread stats(oSetStats);
    stats.SetIdRemoteHost(host->id());
    stats.Start();
    stats.WaitWithoutBlockingApp();
    ASSERT_TRUE(stats.get_result()) << stats.getErrDescr().toStdString();
    const QString idStats = stats.GetIdStats();
    link->changeState([&](PipeViewerState& state) { state._id_stats = idStats; });
    GV_ConnectionAttemptInProgress = true;

    ASSERT_TRUE(Links->SendCommandToViewer(host->id(), ViewerCommand::DisconnectAndClose));
    ASSERT_TRUE(PumpUntil([&] { return Links->list()->size() == 0; }));
    EXPECT_FALSE(GV_ConnectionAttemptInProgress.load());
    const auto ended = [&] {
        return Service.onServiceThread([&](LocalServiceCore& core) {
            const ordered_json* record = core.state().records.stats(idStats);
            return record && (*record)["ended"] == "1";
        });
    };
    EXPECT_TRUE(ended());
    const QString chatRecords = Records + QStringLiteral("/CLICHAT-%1.jsonl").arg(GV_PID_Chat.load());
    EXPECT_TRUE(PumpUntil([&] { return ReadWholeFile(chatRecords).contains("\"command\":\"CLOSECHATROOM\""); }))
        << ReadWholeFile(chatRecords).toStdString();
    EXPECT_TRUE(ReadWholeFile(chatRecords).contains(("\"peer\":\"" + host->id() + "\"").toUtf8()));
}

TEST_F(DesktopViewerLinksTest, CommandsAndHooksReachOnlyAConnectedViewer) {
    const auto host = TargetHost();
    EXPECT_FALSE(Links->SendCommandToViewer(host->id(), ViewerCommand::Show));
    EXPECT_FALSE(Links->ShowViewer(host->id()));
    host->send(host->peerMessage(OwnId, QStringLiteral("offer"), kOfferPayload));
    ASSERT_TRUE(PumpUntil([&] { return Links->HasViewer(host->id()); }));
    const uint32_t viewer = StartedViewers().front();

    EXPECT_TRUE(Links->ShowViewer(host->id()));
    EXPECT_TRUE(Links->SendCommandToViewer(host->id(), ViewerCommand::AddedToAddressBook));
    EXPECT_TRUE(Links->SendReceiveFileAndSendToCliboard(host->id(), QStringLiteral("C:\\Users\\a b\\x.txt"), 12345));
    // The pipe server's RECLFI hook and the chat's forwarding reach the same link.
    const PipeServerHooks hooks = GV_PipeServer()->hooks();
    ASSERT_TRUE(hooks.SendReceiveFileAndSendToCliboard);
    EXPECT_TRUE(hooks.SendReceiveFileAndSendToCliboard(host->id(), QStringLiteral("C:\\y.bin"), 7));
    EXPECT_FALSE(hooks.SendReceiveFileAndSendToCliboard(QStringLiteral("999999999"), QStringLiteral("C:\\y.bin"), 7));
    // The file-transfer viewer's cancel of a file of that host's session goes to its viewer.
    ASSERT_TRUE(hooks.StopFileInViewer);
    EXPECT_TRUE(hooks.StopFileInViewer(host->id(), QStringLiteral("F-17")));
    EXPECT_FALSE(hooks.StopFileInViewer(QStringLiteral("999999999"), QStringLiteral("F-18")));
    GF_SendChatMSGByDeskViewer(host->id(), QStringLiteral(R"({"command":"SENDCHATMSG","text":"hi"})"));
    EXPECT_TRUE(Links->SendCommandToViewer(host->id(), ViewerCommand::DisconnectAndClose));

    const QStringList expected{
        QStringLiteral(R"({"command":"GOFOGRD"})"),
        QStringLiteral(R"({"command":"TABADD"})"),
        QStringLiteral(R"({"command":"RECLFI","namefile":"C:\\Users\\a b\\x.txt","filesize":"12345"})"),
        QStringLiteral(R"({"command":"RECLFI","namefile":"C:\\y.bin","filesize":"7"})"),
        QStringLiteral(R"({"command":"STOPFILE","idfile":"F-17"})"),
        QStringLiteral(R"({"command":"SENDCHATMSG","text":"hi"})"),
        QStringLiteral(R"({"command":"DISEXT"})"),
    };
    ASSERT_TRUE(AwaitViewerLines(viewer, 2 + expected.size())) << ViewerLines(viewer).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ViewerLines(viewer).mid(2), expected);
    EXPECT_EQ(Links->ViewerCount(), 1);
}

// The main thread, the thumbnail worker and the pipe server's thread all write to a link: every
// line arrives whole.
TEST_F(DesktopViewerLinksTest, WritesFromSeveralThreadsArriveAsWholeLines) {
    const auto host = TargetHost();
    host->send(host->peerMessage(OwnId, QStringLiteral("offer"), kOfferPayload));
    ASSERT_TRUE(PumpUntil([&] { return Links->HasViewer(host->id()); }));
    const uint32_t viewer = StartedViewers().front();
    constexpr int kThreads = 3;
    constexpr int kEach = 200;
    const QString longName = QString(3000, QLatin1Char('n'));
    {
        std::vector<std::jthread> writers;
        for (int thread = 0; thread < kThreads; ++thread)
            writers.emplace_back([&, thread] {
                for (int index = 0; index < kEach; ++index)
                    Links->SendReceiveFileAndSendToCliboard(host->id(), longName, thread * kEach + index);
            });
        for (int index = 0; index < 50; ++index)
            Links->SendCommandToViewer(host->id(), ViewerCommand::Show);
    }
    ASSERT_TRUE(AwaitViewerLines(viewer, 2 + kThreads * kEach + 50, 30s));
    const QStringList lines = ViewerLines(viewer).mid(2);
    QSet<QString> sizes;
    for (const QString& line : lines) {
        const PipeJsonReader message(line);
        ASSERT_TRUE(message.isObject()) << line.left(100).toStdString();
        if (message.textOr("$.command") == QLatin1String("RECLFI")) {
            EXPECT_EQ(message.textOr("$.namefile"), longName);
            sizes.insert(message.textOr("$.filesize"));
        }
    }
    EXPECT_EQ(sizes.size(), kThreads * kEach);
}

// The relay servers of HELLO: "ICEServers.ini" beside the program when present (even when it
// lists none; the web API is then not asked), else the web API's.
TEST_F(DesktopViewerLinksTest, HelloTakesTheRelayServersFromTheOwnFileElseFromTheWebApi) {
    struct Case {
        const char* name;
        std::optional<QByteArray> iniFile;
        bool webApiAsked;
        QString serversEnd;  // how the line ends
    };
    // The local service's relay server, user name and password scrambled.
    const QString scrambled = EncryptXorHex(QStringLiteral("zandrex"));
    const Case cases[] = {
        {"no file", std::nullopt, true,
         QStringLiteral(R"("servers":[{"id":"1","URL":"127.0.0.1","username":"%1","password":"%1","port":"3478","Type":"turn","Trasport":"udp"}]})")
             .arg(scrambled)},
        {"row 0", QByteArray("[Info]\r\nrow=0\r\n[1]\r\nurl=ignored.example\r\n"), false, QStringLiteral(R"("servers":[]})")},
        {"no user name", QByteArray("[Info]\nrow=1\n[1]\nurl=turn.example\ntype=turn\nport=3478\ntransport=tcp\npassword= kept \n"),
         false,
         QStringLiteral(R"("servers":[{"id":"","URL":"turn.example","username":"","password":"","port":"3478","Type":"turn","Trasport":"tcp"}]})")},
    };
    for (const Case& test : cases) {
        const QString iniPath = ProgramFolder.filePath(QStringLiteral("ICEServers.ini"));
        QFile::remove(iniPath);
        if (test.iniFile) {
            QFile file(iniPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*test.iniFile);
        }
        const auto host = TargetHost();
        const uint64_t before = Service.journal().lastSequence();
        const size_t viewersBefore = StartedViewers().size();
        host->send(host->peerMessage(OwnId, QStringLiteral("offer"), kOfferPayload));
        ASSERT_TRUE(PumpUntil([&] { return StartedViewers().size() == viewersBefore + 1; })) << test.name;
        const uint32_t viewer = StartedViewers().back();
        ASSERT_TRUE(AwaitViewerLines(viewer, 2)) << test.name;
        const QString hello = ViewerLines(viewer).first();
        EXPECT_EQ(RelayServerRequestsAfter(Service, before), test.webApiAsked ? 1 : 0) << test.name;
        EXPECT_TRUE(hello.endsWith(test.serversEnd)) << test.name << ": " << hello.toStdString();
    }
}

// The outgoing connection prepares the host's viewer before "init": the viewer runs and its relay
// servers are asked for before the host's first line, which then takes that viewer, greets it with
// those servers and hands it every frame in order.
TEST_F(DesktopViewerLinksTest, APreparedViewerIsTakenByTheHostsFirstLineWithTheServersAskedAhead) {
    const auto host = TargetHost();
    const uint64_t before = Service.journal().lastSequence();
    Links->PrepareViewer({.hostId = host->id(), .device = QStringLiteral("PC"), .videoQuality = VQ_Medium});
    ASSERT_EQ(StartedViewers().size(), 1u);
    const uint32_t viewer = StartedViewers().front();
    EXPECT_TRUE(ProcessRuns(viewer));
    EXPECT_FALSE(Links->HasViewer(host->id()));  // no link until a line takes it
    ASSERT_TRUE(PumpUntil([&] { return RelayServerRequestsAfter(Service, before) == 1; }));
    Links->PrepareViewer({.hostId = host->id(), .device = QStringLiteral("PC"), .videoQuality = VQ_Medium});
    EXPECT_EQ(StartedViewers().size(), 1u);  // prepared once

    const QStringList sent = HostFrames(*host, OwnId);
    for (const QString& frame : sent)
        host->send(frame);
    EXPECT_TRUE(GreetedDirectlyThenForwarded(viewer, sent));
    EXPECT_EQ(StartedViewers().size(), 1u);
    EXPECT_EQ(RelayServerRequestsAfter(Service, before), 1);  // the greeting used the answer asked ahead
    EXPECT_TRUE(Links->HasViewer(host->id()));
    EXPECT_EQ(Links->list()->GF_GetViewer(host->id())->state()._device, QStringLiteral("PC"));
}

// The user database's settings for the host are read while the host has not answered yet (opening
// the database costs tens of milliseconds): the greeting carries them.
TEST_F(DesktopViewerLinksTest, APreparedViewersGreetingCarriesTheSettingsTheUserDatabaseKeeps) {
    ASSERT_TRUE(QDir().mkpath(UserFolder));
    TDBUser database(UserFolder);
    ASSERT_EQ(database.ConnectDB(), QString());
    const auto host = TargetHost();
    ASSERT_TRUE(database.SetConfigValue(QStringLiteral("BrowserLastDirectiory"), QStringLiteral("C:\\last"), 0));
    ASSERT_TRUE(database.SetHostConfigValue(host->id(), QStringLiteral("BrowserLastDirectiory"), QStringLiteral("C:\\host")));
    GV_UserDB = &database;
    Links->PrepareViewer({.hostId = host->id(), .device = QStringLiteral("PC"), .videoQuality = VQ_Medium});
    ASSERT_EQ(StartedViewers().size(), 1u);
    const QString offer = host->peerMessage(OwnId, QStringLiteral("offer"), kOfferPayload);
    host->send(offer);
    const bool greeted = AwaitViewerLines(StartedViewers().front(), 2);
    GV_UserDB = nullptr;
    ASSERT_TRUE(greeted);
    const QString hello = ViewerLines(StartedViewers().front()).front();
    EXPECT_TRUE(hello.contains(QStringLiteral(R"("HostLastDirectory":"C:\\host")"))) << hello.toStdString();
    EXPECT_TRUE(hello.contains(QStringLiteral(R"("last_path":"C:\\last")"))) << hello.toStdString();
}

class PreparedViewerLimitTest : public ViewerRoadTest {
protected:
    DesktopViewerLinksParts MakeParts() override {
        DesktopViewerLinksParts parts = ViewerRoadTest::MakeParts();
        parts.preparedViewerLimit = 300ms;
        return parts;
    }
};

// A host that never answers leaves no viewer behind; its next attempt starts a new one.
TEST_F(PreparedViewerLimitTest, APreparedViewerThatNoLineTakesIsEndedAndTheNextLineStartsAnew) {
    const auto host = TargetHost();
    Links->PrepareViewer({.hostId = host->id(), .device = QStringLiteral("PC"), .videoQuality = VQ_Medium});
    ASSERT_EQ(StartedViewers().size(), 1u);
    const uint32_t first = StartedViewers().front();
    ASSERT_TRUE(PumpUntil([&] { return !ProcessRuns(first); }));
    EXPECT_TRUE(Log.text().contains(QStringLiteral("came for its prepared viewer"))) << Log.text().toStdString();
    EXPECT_TRUE(ViewerLines(first).isEmpty());

    const QString offer = host->peerMessage(OwnId, QStringLiteral("offer"), kOfferPayload);
    host->send(offer);
    ASSERT_TRUE(PumpUntil([&] { return StartedViewers().size() == 2; }));
    const uint32_t second = StartedViewers().back();
    ASSERT_TRUE(AwaitViewerLines(second, 2));
    EXPECT_EQ(ViewerLines(second).last(), offer);
}

class PreparedAgainLimitTest : public ViewerRoadTest {
protected:
    static constexpr auto kLimit = 2s;
    DesktopViewerLinksParts MakeParts() override {
        DesktopViewerLinksParts parts = ViewerRoadTest::MakeParts();
        parts.preparedViewerLimit = kLimit;
        return parts;
    }
};

// Prepared while its ID was typed, then again at the press: the viewer waits its whole limit from
// the press, not from the typing.
TEST_F(PreparedAgainLimitTest, APreparedViewerPreparedAgainWaitsItsLimitFromThere) {
    const auto host = TargetHost();
    const ViewerLine line{.hostId = host->id(), .device = QStringLiteral("PC"), .videoQuality = VQ_Medium};
    Links->PrepareViewer(line);
    ASSERT_EQ(StartedViewers().size(), 1u);
    const uint32_t viewer = StartedViewers().front();
    const auto typedAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil([&] { return std::chrono::steady_clock::now() - typedAt >= 500ms; }, 30s));
    Links->PrepareViewer(line);
    const auto preparedAgain = std::chrono::steady_clock::now();
    ASSERT_EQ(StartedViewers().size(), 1u) << "the first limit passed before the second preparation";
    ASSERT_TRUE(PumpUntil([&] { return !ProcessRuns(viewer); }, 30s));
    // A timer of seconds may fire up to a twentieth early; the first limit would have ended it
    // about half a second after the second preparation.
    EXPECT_GE(std::chrono::steady_clock::now() - preparedAgain, std::chrono::milliseconds(kLimit) * 9 / 10);
}

// What the viewer sends is handed on line by line, whatever it holds; the link stays.
class ViewerRequestsTest : public ViewerRoadTest {
protected:
    DesktopViewerLinksParts MakeParts() override {
        DesktopViewerLinksParts parts = ViewerRoadTest::MakeParts();
        parts.request = [this](TPipeViewer& link, const QString& line) {
            std::lock_guard lock(FLock);
            FRequests.append(link._IDHost + QLatin1Char(' ') + line);
        };
        return parts;
    }
    QStringList Requests() const {
        std::lock_guard lock(FLock);
        return FRequests;
    }

private:
    mutable std::mutex FLock;
    QStringList FRequests;
};

TEST_F(ViewerRequestsTest, EachLineOfTheViewerReachesTheRequestsAndTheLinkSurvivesNonsense) {
    qputenv("ZR_COMPANION_SCRIPT_DESKVIEWER",
            "on HELLO send not json {{{\non HELLO send {\"command\":\"RIGHTS\",\"ShareClipboard\":\"0\"}\non HELLO send " +
                QByteArray(100000, 'x') + "\n");
    const auto host = TargetHost();
    host->send(host->peerMessage(OwnId, QStringLiteral("offer"), kOfferPayload));
    ASSERT_TRUE(PumpUntil([&] { return Requests().size() == 3; })) << Requests().join(QLatin1Char('\n')).left(500).toStdString();
    const QStringList requests = Requests();
    EXPECT_EQ(requests[0], host->id() + QStringLiteral(" not json {{{"));
    EXPECT_EQ(requests[1], host->id() + QStringLiteral(R"( {"command":"RIGHTS","ShareClipboard":"0"})"));
    EXPECT_EQ(requests[2], host->id() + QLatin1Char(' ') + QString(100000, QLatin1Char('x')));
    const QString next = host->peerMessage(OwnId, QStringLiteral("candidate"), CandidatePayload(50002));
    host->send(next);
    const uint32_t viewer = StartedViewers().front();
    ASSERT_TRUE(PumpUntil([&] { return ViewerLines(viewer).contains(next); }));
    EXPECT_TRUE(Links->HasViewer(host->id()));
}

// The host comes back before the removal of its last viewer's link is due: the gone link makes
// way for a new viewer at once, and the removal that was due takes nothing of the new one.
TEST_F(DesktopViewerLinksTest, ANewSessionInsideTheRemovalDelayGetsANewViewerThatTheOldRemovalLeavesAlone) {
    qputenv("ZR_COMPANION_SCRIPT_DESKVIEWER", "on DISEXT close\n");
    const auto host = TargetHost();
    const QString offer = host->peerMessage(OwnId, QStringLiteral("offer"), kOfferPayload);
    Relay->DoOnPeerMessage(offer);
    const TViewerList::Link old = Links->list()->GF_GetViewer(host->id());
    ASSERT_NE(old, nullptr);
    ASSERT_TRUE(Links->SendCommandToViewer(host->id(), ViewerCommand::DisconnectAndClose));
    // Without running this thread's events: the removal stays queued.
    ASSERT_TRUE(PollUntil([&] { return !old->connected(); }, [] { std::this_thread::sleep_for(5ms); }, 10s));
    EXPECT_FALSE(Links->HasViewer(host->id()));

    Relay->DoOnPeerMessage(offer);
    ASSERT_EQ(StartedViewers().size(), 2u);
    const TViewerList::Link renewed = Links->list()->GF_GetViewer(host->id());
    ASSERT_NE(renewed, nullptr);
    EXPECT_NE(renewed, old);
    EXPECT_TRUE(renewed->connected());
    PumpFor(DesktopViewerLinks::kRemovalDelay * 3);
    EXPECT_EQ(Links->list()->GF_GetViewer(host->id()), renewed);
    EXPECT_TRUE(Links->HasViewer(host->id()));
    ASSERT_TRUE(AwaitViewerLines(StartedViewers().back(), 2));
    EXPECT_EQ(ViewerLines(StartedViewers().back()).last(), offer);
}

// The web API's relay servers as the test lets them answer: each request waits until released
// (the press asks for them beside the where-is-host call; a real web API may take its time). The
// servers known without it are those the service told at the login (its relay on 127.0.0.1).
class SlowRelayServersTest : public ViewerRoadTest {
protected:
    void TearDown() override {
        Release();  // the links wait for the requests they started
        ViewerRoadTest::TearDown();
    }
    DesktopViewerLinksParts MakeParts() override {
        DesktopViewerLinksParts parts = ViewerRoadTest::MakeParts();
        parts.requestIceServers = [this] {
            ReleaseAnswer.wait();
            ++Requests;
            return AnswerWhenReleased;
        };
        return parts;
    }
    void Release() {
        if (!Released.exchange(true))
            ReleasePromise.set_value();
    }

    IceServerMap AnswerWhenReleased{{QStringLiteral("1"), CT_IceServer{.URL = QStringLiteral("asked.example"),
                                                                       .port = 3478,
                                                                       .TType = QStringLiteral("turn"),
                                                                       .Trasport = QStringLiteral("udp")}}};
    std::atomic<int> Requests{0};

private:
    std::promise<void> ReleasePromise;
    std::shared_future<void> ReleaseAnswer = ReleasePromise.get_future().share();
    std::atomic<bool> Released{false};
};

// The press asks once; the prepared viewer takes that request. While it has not answered, the
// host's first line still greets the viewer at once, with the servers known without the web API,
// and every frame follows in order.
TEST_F(SlowRelayServersTest, ARequestNotAnsweredDoesNotHoldTheGreetingNorTheFrames) {
    const auto host = TargetHost();
    Links->FetchRelayServers(host->id());
    Links->PrepareViewer({.hostId = host->id(), .device = QStringLiteral("PC"), .videoQuality = VQ_Medium});
    ASSERT_EQ(StartedViewers().size(), 1u);
    const uint32_t viewer = StartedViewers().front();

    const QStringList sent = HostFrames(*host, OwnId);
    for (const QString& frame : sent)
        host->send(frame);
    EXPECT_TRUE(GreetedDirectlyThenForwarded(viewer, sent));
    EXPECT_EQ(Requests.load(), 0);  // still asking
    Release();
    ASSERT_TRUE(PumpUntil([&] { return Requests.load() == 1; }));  // asked once, at the press
    EXPECT_TRUE(Log.text().contains(QStringLiteral("the relay servers were not told in time"))) << Log.text().toStdString();
}

// Answered before the host's first line: the greeting carries the web API's servers, asked once
// at the press; a request that failed (nothing answered) leaves the servers known without it.
TEST_F(SlowRelayServersTest, ARequestAnsweredInTimeIsTheGreetingsElseTheKnownServers) {
    for (const bool fails : {false, true}) {
        if (fails)
            AnswerWhenReleased = {};
        Release();
        const auto host = TargetHost();
        const int before = Requests.load();
        const size_t viewersBefore = StartedViewers().size();
        Links->FetchRelayServers(host->id());
        Links->PrepareViewer({.hostId = host->id(), .device = QStringLiteral("PC"), .videoQuality = VQ_Medium});
        ASSERT_EQ(StartedViewers().size(), viewersBefore + 1);
        const uint32_t viewer = StartedViewers().back();
        // Answered: its thread is past the web call (the viewer's start takes longer than the rest).
        ASSERT_TRUE(PumpUntil([&] { return Requests.load() == before + 1; }));
        host->send(host->peerMessage(OwnId, QStringLiteral("offer"), kOfferPayload));
        ASSERT_TRUE(AwaitViewerLines(viewer, 2)) << fails;
        const QString hello = ViewerLines(viewer).first();
        EXPECT_TRUE(hello.contains(fails ? QStringLiteral(R"("URL":"127.0.0.1")") : QStringLiteral(R"("URL":"asked.example")")))
            << fails << ": " << hello.toStdString();
        EXPECT_EQ(Requests.load(), before + 1);
        Links->SendCommandToViewer(host->id(), ViewerCommand::DisconnectAndClose);
    }
}

// The viewer started at the press of CONNECT, before the where-is-host call answers: an attempt
// that ends there (a refused password, no second factor) leaves no viewer running; one whose host
// turns out to be another device gets a viewer started for that device, the first one ended; the
// same device keeps its viewer, which the host's first line then takes.
TEST_F(DesktopViewerLinksTest, AViewerStartedAtThePressGoesWithAFailedAttemptOrAnotherDevice) {
    const auto host = TargetHost();
    Links->PrepareViewer({.hostId = host->id(), .device = QStringLiteral("PC"), .videoQuality = VQ_Medium});
    ASSERT_EQ(StartedViewers().size(), 1u);
    const uint32_t refused = StartedViewers().back();
    Links->AttemptEnded(host->id());
    EXPECT_TRUE(PumpUntil([&] { return !ProcessRuns(refused); }));
    Links->AttemptEnded(host->id());  // nothing left to end

    Links->PrepareViewer({.hostId = host->id(), .device = QStringLiteral("PC"), .videoQuality = VQ_Medium});
    ASSERT_EQ(StartedViewers().size(), 2u);
    const uint32_t guessed = StartedViewers().back();
    Links->PrepareViewer({.hostId = host->id(), .device = QStringLiteral("IOS"), .videoQuality = VQ_Lower});
    ASSERT_EQ(StartedViewers().size(), 3u);
    const uint32_t told = StartedViewers().back();
    EXPECT_TRUE(PumpUntil([&] { return !ProcessRuns(guessed); }));
    Links->PrepareViewer({.hostId = host->id(), .device = QStringLiteral("IOS"), .videoQuality = VQ_Highest});
    EXPECT_EQ(StartedViewers().size(), 3u);
    EXPECT_TRUE(ProcessRuns(told));

    const QString offer = host->peerMessage(OwnId, QStringLiteral("offer"), kOfferPayload);
    host->send(offer);
    ASSERT_TRUE(AwaitViewerLines(told, 2));
    EXPECT_EQ(ViewerLines(told).last(), offer);
    EXPECT_EQ(StartedViewers().size(), 3u);
}
