// A desktop viewer's requests as the program carries them out, with the companion stand-in as the
// viewer, the chat and the file-transfer viewer, the local service as the signalling service and
// web API, and a real user database: the signalling messages the service receives, the host
// registered and stored in the history, the thumbnails from the viewer's sections, the statistics
// record, the groups, and the lines forwarded byte for byte.

#include "foundation/db_user.h"
#include "foundation/pipe_json.h"
#include "tests/support/raw_database.h"
#include "tests/support/companion_process.h"
#include "tests/support/recording_main_form.h"
#include "tests/viewerlink/viewer_road_fixture.h"
#include "tools/localservice/local_service_core.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::ordered_json;

const QString kOfferPayload = QStringLiteral(R"({"type":"offer","sdp":"v=0\r\n"})");

QStringList KeysOf(const QString& text) {
    QStringList keys;
    const ordered_json object = ordered_json::parse(text.toStdString());
    for (const auto& [key, value] : object.items())
        keys << QString::fromStdString(key);
    return keys;
}

}  // namespace

class ViewerRequestsRoadTest : public ViewerRoadTest {
protected:
    void SetUp() override {
        ViewerRoadTest::SetUp();
        if (HasFatalFailure())
            return;
        GV_ThumbnailWidth = 164;
        GV_ThumbnailHeight = 110;
        ASSERT_TRUE(QDir().mkpath(UserFolder));
        UserDatabase = std::make_unique<TDBUser>(UserFolder);
        ASSERT_EQ(UserDatabase->ConnectDB(), QString());
        GV_UserDB = UserDatabase.get();
        Window.SocketServer = [this](const QString& frame) { Hub->SendToSocketServer(frame); };
    }
    void TearDown() override {
        // No request runs once the links' pipes are closed.
        if (Links)
            for (const TViewerList::Link& link : Links->list()->snapshot())
                link->disconnect();
        Window.SocketServer = nullptr;
        GV_UserDB = nullptr;
        UserDatabase.reset();
        GV_ThumbnailWidth = 0;
        GV_ThumbnailHeight = 0;
        ViewerRoadTest::TearDown();
    }
    DesktopViewerLinksParts MakeParts() override {
        DesktopViewerLinksParts parts = ViewerRoadTest::MakeParts();
        parts.window = Window.interfaceHandle();
        return parts;
    }

    // A host of the attempt whose offer starts a viewer that follows `script`; the viewer's pid.
    uint32_t ViewerFor(ScriptedSignallingClient& host, const QString& script) {
        qputenv("ZR_COMPANION_SCRIPT_DESKVIEWER", script.toUtf8());
        host.send(host.peerMessage(OwnId, QStringLiteral("offer"), kOfferPayload));
        EXPECT_TRUE(PumpUntil([&] { return Links->HasViewer(host.id()); }));
        return StartedViewers().empty() ? 0 : StartedViewers().back();
    }
    // The viewer's received lines with that command.
    QStringList ViewerReplies(uint32_t viewer, const QString& command) const {
        QStringList replies;
        for (const QString& line : ViewerLines(viewer))
            if (PipeJsonReader(line).textOr("$.command") == command)
                replies << line;
        return replies;
    }
    // The frames the service received from this program after `sequence` with that "type".
    QStringList FramesFromUs(uint64_t sequence, const QString& type) {
        QStringList frames;
        for (const JournalEntry& entry : Service.journal().entriesFrom(sequence + 1))
            if (entry.kind == JournalKind::FrameIn && entry.peer == OwnId && entry.text.contains("\"msg\":\"message\"") &&
                PipeJsonReader(entry.text).textOr("$.type") == type)
                frames << entry.text;
        return frames;
    }
    QString HistoryRow(const QString& columns, const QString& host) {
        return RawDatabase(UserFolder + TDBUser::DatabaseFileName)
            .Value("SELECT " + columns + " FROM History WHERE Host_id='" + host + "'");
    }

    RecordingMainForm Window;
    std::unique_ptr<TDBUser> UserDatabase;
};

TEST_F(ViewerRequestsRoadTest, TheViewersAnswerAndCandidateReachTheServiceAsOneFrameEachAndABadLabelSendsNothing) {
    const auto host = TargetHost();
    const uint64_t before = Service.journal().lastSequence();
    const uint32_t viewer = ViewerFor(
        *host, QStringLiteral("on HELLO send {\"command\":\"createsuccess\",\"type\":\"answer\",\"sdp\":\"v=0\\r\\ns=- \\u00e9\\r\\n\"}\n"
                              "on HELLO send {\"command\":\"candidate\",\"label\":\"x\",\"id\":\"0\",\"candidate\":\"bad\"}\n"
                              "on HELLO send {\"command\":\"candidate\",\"label\":\"0\",\"id\":\"0\",\"candidate\":\"candidate:1 1 UDP 1 127.0.0.1 5000 typ host\"}\n"));
    ASSERT_GT(viewer, 1u);
    const std::optional<ordered_json> candidate = host->awaitFrame(QStringLiteral("message"), QStringLiteral("candidate"));
    ASSERT_TRUE(candidate) << Log.text().toStdString();

    const QStringList answers = FramesFromUs(before, QStringLiteral("answer"));
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(KeysOf(answers[0]), QStringList({"computer_descr", "computer_name", "ipaddress_lan", "ipaddress_public",
                                               "organization_name", "remoteversion", "fullremoteversion", "device",
                                               "UseDefaultICE", "msg", "from", "to", "type", "payload"}));
    const ordered_json answer = ordered_json::parse(answers[0].toStdString());
    EXPECT_EQ(answer["from"], OwnId.toStdString());
    EXPECT_EQ(answer["to"], host->id().toStdString());
    EXPECT_EQ(ordered_json::parse(answer["payload"].get<std::string>()),
              (ordered_json{{"type", "answer"}, {"sdp", "v=0\r\ns=- \u00e9\r\n"}}));

    const QStringList candidates = FramesFromUs(before, QStringLiteral("candidate"));
    ASSERT_EQ(candidates.size(), 1);  // the one with the label "x" was never written
    EXPECT_EQ(ordered_json::parse(candidates[0].toStdString())["payload"],
              R"({"label":0,"id":"0","candidate":"candidate:1 1 UDP 1 127.0.0.1 5000 typ host"})");
    EXPECT_EQ((*candidate)["payload"], ordered_json::parse(candidates[0].toStdString())["payload"]);
    EXPECT_TRUE(Log.text().contains(QStringLiteral("[TPipeViewer.DataIn] GC_MSGT_CANDIDATE JsonPayload EX ")));
}

TEST_F(ViewerRequestsRoadTest, ARegisteredHostIsRepliedAndStoredInTheHistoryAndARefusalRepliesNothing) {
    const auto host = TargetHost();
    GV_NewConnectionParam.update([](TNewConnectionParam& attempt) { attempt.isOnBook = true; });
    const uint32_t viewer = ViewerFor(*host, QStringLiteral("on HELLO send {\"command\":\"CONTOHOST\",\"id\":\"999999999\"}\n"
                                                            "on HELLO send {\"command\":\"CONTOHOST\",\"id\":\"%1\"}\n")
                                                 .arg(host->id()));
    ASSERT_TRUE(PumpUntil([&] { return !ViewerReplies(viewer, QStringLiteral("CONTOHOST")).isEmpty(); }))
        << Log.text().toStdString();
    const QStringList replies = ViewerReplies(viewer, QStringLiteral("CONTOHOST"));
    ASSERT_EQ(replies.size(), 1);  // the unknown host was refused without a reply
    EXPECT_TRUE(Log.text().contains(QStringLiteral("[TPipeViewer.DoControlConnectToHost] Er: ")));
    EXPECT_EQ(KeysOf(replies[0]),
              QStringList({"command", "computer_descr", "computer_name", "country", "ipaddress_lan", "ipaddress_public",
                           "language", "organization_name", "os_version_number", "os_version_full", "username",
                           "version_remote", "screen_height", "screen_width", "ServiceInstalled", "device", "session_id",
                           "pc_cpu", "pc_ram", "NotAllowAddAddressbook", "isOnBook", "active_monitor", "num_monitor",
                           "mac_address", "guid_host"}));
    const PipeJsonReader reply(replies[0]);
    const std::optional<ServiceComputer> known = Service.computer(host->id());
    ASSERT_TRUE(known);
    EXPECT_EQ(reply.textOr("$.guid_host"), known->guid);
    EXPECT_EQ(reply.textOr("$.computer_name"), "TESTPC");
    EXPECT_EQ(reply.textOr("$.version_remote"), "4.8.0.1");
    EXPECT_EQ(reply.textOr("$.isOnBook"), "1");
    EXPECT_FALSE(reply.textOr("$.session_id").isEmpty());
    EXPECT_EQ(Links->list()->GF_GetViewer(host->id())->state()._guid_host, known->guid);

    const QString row = HistoryRow("Host_computername || '|' || Host_password || '|' || Host_versionremote || '|' || "
                                   "Last_connection_pid || '|' || Last_connection_duration || '|' || length(Last_connection_datetime)",
                                   host->id());
    EXPECT_EQ(row, "TESTPC||4.8.0.1||0|14");
    EXPECT_EQ(HistoryRow("count(*)", QStringLiteral("999999999")), "0");
}

TEST_F(ViewerRequestsRoadTest, AThumbnailIsStoredAndAcknowledgedOnlyFromASectionThatHoldsIt) {
    const auto host = TargetHost();
    // The host's row first, then a whole thumbnail, then a short one.
    const uint32_t viewer = ViewerFor(*host, QStringLiteral("on HELLO send {\"command\":\"CONTOHOST\",\"id\":\"%1\"}\n"
                                                            "on CONTOHOST updsst %1 65\n")
                                                 .arg(host->id()));
    ASSERT_TRUE(PumpUntil([&] { return !ViewerReplies(viewer, QStringLiteral("ACTDONE")).isEmpty(); }, 20s))
        << Log.text().toStdString();
    EXPECT_EQ(ViewerReplies(viewer, QStringLiteral("ACTDONE")), QStringList({R"({"command":"ACTDONE","OP":"UPDSST"})"}));
    // A 164 x 110 bitmap: 54 header bytes and rows of 492 bytes, already a multiple of 4.
    EXPECT_EQ(HistoryRow("length(screenshot) || '|' || Host_screenw || 'x' || Host_screenh || '|' || Last_connection_duration",
                         host->id()),
              QString::number(54 + 492 * 110) + "|164x110|65");
}

TEST_F(ViewerRequestsRoadTest, AShortSectionStoresOnlyTheDurationAndAMissingOneNothing) {
    const auto host = TargetHost();
    const uint32_t viewer = ViewerFor(
        *host, QStringLiteral("on HELLO send {\"command\":\"CONTOHOST\",\"id\":\"%1\"}\n"
                              "on CONTOHOST send {\"command\":\"UPDSST\",\"id\":\"%1\",\"time_passed\":\"12\",\"img_name\":\"Local\\\\ZRThumbNobody\",\"buff_size\":\"54120\"}\n"
                              "on CONTOHOST updsst %1 77 1000\n")
                   .arg(host->id()));
    ASSERT_GT(viewer, 1u);
    ASSERT_TRUE(PumpUntil([&] { return HistoryRow("Last_connection_duration", host->id()) == "77"; }, 20s))
        << Log.text().toStdString();
    EXPECT_EQ(HistoryRow("ifnull(length(screenshot), 'none')", host->id()), "none");
    EXPECT_TRUE(Log.text().contains(QStringLiteral("section of 1000 bytes announced as 1000 for a thumbnail of 164 x 110")));
    PumpFor(200ms);
    EXPECT_EQ(ViewerReplies(viewer, QStringLiteral("ACTDONE")), QStringList());
    EXPECT_TRUE(Links->HasViewer(host->id()));
}

TEST_F(ViewerRequestsRoadTest, ChatAndTransferLinesReachTheirCompanionsByteForByteAndClipboardFilesOnlyWhatIsWorthIt) {
    const uint32_t chat = GF_StartZRChatExe(false);
    ASSERT_GT(chat, 1u);
    GV_PID_Chat = int32_t(chat);
    CompanionProcess fileViewer({.program = QStringLiteral(ZR_COMPANION),
                                 .word = QStringLiteral("CLIREW"),
                                 .folderName = QString(),
                                 .arguments = {QStringLiteral("--role=CLIREW"), QStringLiteral("-pid=%1").arg(::getpid())},
                                 .script = QString(),
                                 .recordsFolder = Records});
    ASSERT_TRUE(fileViewer.started());
    ASSERT_TRUE(PumpUntil([] {
        return GV_PipeServer()->GetIdClientType(TCT_Chat) >= 0 && GV_PipeServer()->GetIdClientType(TCT_CLIREW) >= 0;
    })) << fileViewer.log().toStdString();

    const QString chatLine = QStringLiteral(R"({"command":"RECEIVECHATMSG","msg" : {"text":"ciao \u00e8 /x"},"peer":"1"})");
    const QString transferLine = QStringLiteral(R"({"command":"FILETRANS","idfile":"AB12", "progress":"50"})");
    const QString clipLine = QStringLiteral(
        R"({"command":"PREPARECLIPFILE","peer":"111222333","device":"PC","clipboardtype":"CLIPFILE","files":[)"
        R"({"filename":"empty.txt","filesize":"0","type":"F"},{"folder":"C:\\Docs","filename":"Docs","filesize":"0","type":"D","lastWrite":"1"}]})");
    const auto host = TargetHost();
    ViewerFor(*host, "on HELLO send " + chatLine + "\non HELLO send " + transferLine + "\non HELLO send " + clipLine + "\n");

    const QString chatRecords = Records + QStringLiteral("/CLICHAT-%1.jsonl").arg(chat);
    ASSERT_TRUE(PumpUntil([&] { return ReadWholeFile(chatRecords).contains("RECEIVECHATMSG"); })) << Log.text().toStdString();
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(chatRecords)).split(QLatin1Char('\n')).contains(chatLine));
    const auto fromTheViewer = [](const QStringList& lines) {
        QStringList forwarded;
        for (const QString& line : lines)
            if (line.contains(QLatin1String("FILETRANS")) || line.contains(QLatin1String("PREPARECLIPFILE")))
                forwarded << line;
        return forwarded;
    };
    ASSERT_TRUE(fileViewer.waitForReceived([&](const QStringList& lines) { return fromTheViewer(lines).size() >= 2; }));
    const QStringList received = fromTheViewer(fileViewer.receivedLines());
    ASSERT_EQ(received.size(), 2) << received.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(received[0], transferLine);
    const PipeJsonReader clip(received[1]);
    EXPECT_EQ(clip.textOr("$.command"), "PREPARECLIPFILE");
    EXPECT_EQ(clip.childCount("$.files"), 1u);
    EXPECT_EQ(clip.textOr("$.files[0].folder"), "C:\\Docs");
}

TEST_F(ViewerRequestsRoadTest, StatisticsOpenARecordOnlyWithTheCandidateTypeAndItClosesWithThePipe) {
    const auto host = TargetHost();
    const uint32_t viewer = ViewerFor(
        *host, QStringLiteral("on HELLO send {\"command\":\"CONSTAT\",\"RemoteHost\":\"%1\",\"GuidHost\":\"{g}\"}\n"
                              "on HELLO send {\"command\":\"CONSTAT\",\"RemoteHost\":\"%1\",\"GuidHost\":\"{g}\",\"RemoteCandidateType\":\"host\","
                              "\"LocalCandidateType\":\"srflx\",\"LocalCandidateIp\":\"127.0.0.1\",\"LocalCandidateProtocol\":\"udp\"}\n"
                              "on HELLO send {\"command\":\"GRPADB\"}\n"
                              "on DISEXT close\n")
                   .arg(host->id()));
    ASSERT_GT(viewer, 1u);
    const TViewerList::Link link = Links->list()->GF_GetViewer(host->id());
    ASSERT_TRUE(PumpUntil([&] { return !link->state()._id_stats.isEmpty(); })) << Log.text().toStdString();
    const QString idStats = link->state()._id_stats;
    const auto record = [&](const char* member) {
        return Service.onServiceThread([&](LocalServiceCore& core) {
            const ordered_json* stats = core.state().records.stats(idStats);
            return stats && stats->contains(member) ? QString::fromStdString((*stats)[member].get<std::string>()) : QString();
        });
    };
    EXPECT_EQ(record("id_remote_host"), host->id());
    EXPECT_EQ(record("candidate_type_host"), "host");
    EXPECT_EQ(record("candidate_type_control"), "srflx");
    EXPECT_EQ(record("id_remote_control"), OwnId);
    int opened = 0;  // the request without a candidate type opened none
    for (const JournalEntry& entry : Service.journal().entriesFrom())
        opened += entry.kind == JournalKind::Request && entry.path == QLatin1String("/rest/api/connectionstats");
    EXPECT_EQ(opened, 1);
    // The groups need an operator's token: a refused call replies nothing.
    ASSERT_TRUE(PumpUntil([&] { return Log.text().contains(QStringLiteral("[TPipeViewer.DoGetADBGRoup] Err: ")); }));
    EXPECT_EQ(ViewerReplies(viewer, QStringLiteral("GRPADB")), QStringList());

    ASSERT_TRUE(Links->SendCommandToViewer(host->id(), ViewerCommand::DisconnectAndClose));
    ASSERT_TRUE(PumpUntil([&] { return record("ended") == "1"; })) << Log.text().toStdString();
}
