// What each of a desktop viewer's requests makes happen, with every port recorded and the main
// window a recorder: the lines that change nothing, the signalling messages and their key order,
// the replies and when there is none, the link's facts each request changes, and the numbers a
// viewer may send as anything.

#include "foundation/pipe_json.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/recording_main_form.h"
#include "viewerlink/viewer_request_dispatch.h"
#include "viewerlink/viewer_request_messages.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::ordered_json;

QStringList KeysOf(const QString& text) {
    QStringList keys;
    const ordered_json object = ordered_json::parse(text.toStdString());
    for (const auto& [key, value] : object.items())
        keys << QString::fromStdString(key);
    return keys;
}

class RecordingPorts final : public IViewerRequestPorts {
public:
    explicit RecordingPorts(RecordingMainForm* window) : FWindow(window ? window->interfaceHandle() : MainFormHandle<IMainFormInterface>()) {}

    QString LinkHostId() const override { return QStringLiteral("123456789"); }
    PipeViewerState LinkState() const override { return State; }
    void ChangeLinkState(const std::function<void(PipeViewerState&)>& change) override { change(State); }
    void Reply(const QString& line) override { Replies << line; }
    MainFormHandle<IMainFormInterface> Window() const override { return FWindow; }
    ViewerSenderFacts SenderFacts() const override { return Facts; }
    std::optional<ControlledHost> ControlConnectToHost(const QString& hostId) override {
        Calls << QStringLiteral("ControlConnectToHost(%1)").arg(hostId);
        return Host;
    }
    std::optional<QString> AddressBookGroups() override {
        Calls << QStringLiteral("AddressBookGroups()");
        return GroupsAnswer;
    }
    std::optional<QString> RegisterConnectionStats(const ConnectionStatsReport& r) override {
        Calls << QStringList{QStringLiteral("RegisterConnectionStats(") + r.RemoteHost, r.GuidHost, r.RemoteIP,
                             r.RemoteCandidateType, r.RemoteCandidateIp, r.RemoteCandidateProtocol, r.LocalCandidateType,
                             r.LocalCandidateIp, r.LocalCandidateProtocol + QLatin1Char(')')}
                     .join(QLatin1Char(','));
        return StatsId;
    }
    void StoreThumbnail(const ThumbnailReport& r) override {
        Calls << QStringLiteral("StoreThumbnail(%1,%2,%3,%4,%5,%6)")
                     .arg(r.hostId)
                     .arg(r.secondsPassed)
                     .arg(r.sectionName)
                     .arg(r.bufferSize)
                     .arg(r.width)
                     .arg(r.height);
    }
    void ForwardToChat(const QString& line) override { Calls << QStringLiteral("ForwardToChat(") + line + QLatin1Char(')'); }
    void ForwardToFileViewer(const QString& line) override {
        Calls << QStringLiteral("ForwardToFileViewer(") + line + QLatin1Char(')');
    }
    void SendClipTextToFileViewer(const QString& text) override {
        Calls << QStringLiteral("SendClipTextToFileViewer(") + text + QLatin1Char(')');
    }
    void OpenChat(const QString& id) override { Calls << QStringLiteral("OpenChat(") + id + QLatin1Char(')'); }
    void CreateChatRoom(const QString& id) override { Calls << QStringLiteral("CreateChatRoom(") + id + QLatin1Char(')'); }

    PipeViewerState State;
    ViewerSenderFacts Facts{.idRemote = QStringLiteral("987654321"),
                            .computerDescr = QStringLiteral("Desk \u00e8"),
                            .computerName = QStringLiteral("PC-ONE"),
                            .ipAddressLan = QStringLiteral("192.168.1.2"),
                            .ipAddressPublic = QStringLiteral("203.0.113.9"),
                            .organizationName = QStringLiteral("Org"),
                            .versionText = QStringLiteral("4.8.0.1"),
                            .versionNumber = 40800001,
                            .useDefaultIce = true,
                            .isOnBook = true,
                            .thumbnailWidth = 164,
                            .thumbnailHeight = 110,
                            .clipboardUtilsPath = QStringLiteral("/home/u/ZandrexClipboardUtils/ZandrexRemote")};
    std::optional<ControlledHost> Host;
    std::optional<QString> GroupsAnswer;
    std::optional<QString> StatsId;
    QStringList Calls;
    QStringList Replies;

private:
    MainFormHandle<IMainFormInterface> FWindow;
};

class ViewerRequestDispatchTest : public ::testing::Test {
protected:
    void Dispatch(const QString& line) { DispatchViewerRequest(Ports, line); }
    QStringList WindowCalls() const { return Window.Journal.calls(); }

    RecordingMainForm Window;
    RecordingPorts Ports{&Window};
};

}  // namespace

TEST_F(ViewerRequestDispatchTest, LinesThatAreNoKnownRequestChangeNothing) {
    const QString lines[] = {
        QString(),
        QStringLiteral("not json {{{"),
        QStringLiteral(R"(["command","GOFOGRD"])"),
        QStringLiteral(R"({"verb":"GOFOGRD"})"),
        QStringLiteral(R"({"command":"gofogrd"})"),
        QStringLiteral(R"({"command":"answer","id":"1","VideoQuality":"VQ_Poor"})"),
        QStringLiteral(R"({"command":"Contohost","id":"1"})"),
        QStringLiteral(R"({"command":" DISTOHOST"})"),
        QStringLiteral(R"({"command":"NOSUCHVERB","id":"1"})"),
        QStringLiteral(R"({"command":5})"),
        QStringLiteral(R"({"command":{"nested":"GOFOGRD"}})"),
        QString(200000, QLatin1Char('[')),
    };
    for (const QString& line : lines)
        Dispatch(line);
    EXPECT_EQ(Ports.Calls, QStringList());
    EXPECT_EQ(Ports.Replies, QStringList());
    EXPECT_EQ(WindowCalls(), QStringList());
    EXPECT_EQ(Ports.State._VideoQuality, VQ_NONE);
}

TEST_F(ViewerRequestDispatchTest, CreateSuccessSendsOneFrameWithTheKeysInOrderAndThePayloadAsAString) {
    const QStringList frames = [&] {
        Dispatch(QStringLiteral(R"({"command":"createsuccess","type":"answer","sdp":"v=0\r\no=- 1 \u00e9\r\n"})"));
        return Window.socketFrames();
    }();
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(KeysOf(frames[0]), QStringList({"computer_descr", "computer_name", "ipaddress_lan", "ipaddress_public",
                                              "organization_name", "remoteversion", "fullremoteversion", "device",
                                              "UseDefaultICE", "msg", "from", "to", "type", "payload"}));
    const ordered_json frame = ordered_json::parse(frames[0].toStdString());
    EXPECT_EQ(frame["computer_descr"], "Desk \u00e8");
    EXPECT_EQ(frame["remoteversion"], "4.8.0.1");
    EXPECT_EQ(frame["fullremoteversion"], "40800001");
    EXPECT_EQ(frame["device"], "PC");
    EXPECT_EQ(frame["UseDefaultICE"], "1");
    EXPECT_EQ(frame["msg"], "message");
    EXPECT_EQ(frame["from"], "987654321");
    EXPECT_EQ(frame["to"], "123456789");
    EXPECT_EQ(frame["type"], "answer");
    ASSERT_TRUE(frame["payload"].is_string());
    const ordered_json payload = ordered_json::parse(frame["payload"].get<std::string>());
    EXPECT_EQ(payload, (ordered_json{{"type", "answer"}, {"sdp", "v=0\r\no=- 1 \u00e9\r\n"}}));
    EXPECT_FALSE(frames[0].contains(QLatin1Char('\n')));
}

TEST_F(ViewerRequestDispatchTest, ACandidateLabelTravelsAsANumberAndAnythingElseSendsNothing) {
    struct Case {
        QString label;
        std::optional<int64_t> sent;
    };
    const Case cases[] = {{"0", 0}, {"12", 12}, {"-1", -1}, {"x", std::nullopt}, {"", std::nullopt},
                          {"1.5", std::nullopt}, {"99999999999999999999", std::nullopt}};
    for (const Case& test : cases) {
        ProgramLogCapture log;
        const qsizetype before = Window.socketFrames().size();
        PipeJson::Object request = PipeJson::command(QStringLiteral("candidate"));
        PipeJson::setText(request, "label", test.label);
        PipeJson::setText(request, "id", QStringLiteral("0"));
        PipeJson::setText(request, "candidate", QStringLiteral("candidate:1 1 UDP 2122260223 127.0.0.1 5000 typ host"));
        Dispatch(PipeJson::write(request));
        const QStringList frames = Window.socketFrames().mid(before);
        if (!test.sent) {
            EXPECT_EQ(frames, QStringList()) << test.label.toStdString();
            EXPECT_TRUE(log.text().contains(QStringLiteral("[TPipeViewer.DataIn] GC_MSGT_CANDIDATE JsonPayload EX ")))
                << test.label.toStdString() << log.text().toStdString();
            continue;
        }
        ASSERT_EQ(frames.size(), 1) << test.label.toStdString();
        const ordered_json frame = ordered_json::parse(frames[0].toStdString());
        EXPECT_EQ(frame["type"], "candidate");
        const std::string payload = frame["payload"].get<std::string>();
        EXPECT_EQ(payload, "{\"label\":" + std::to_string(*test.sent) +
                               ",\"id\":\"0\",\"candidate\":\"candidate:1 1 UDP 2122260223 127.0.0.1 5000 typ host\"}");
    }
}

TEST_F(ViewerRequestDispatchTest, ANoteIsAddedOnlyWithSessionAndNoteAndItsOutcomeIsReplied) {
    Window.script(QStringLiteral("AddNoteToSession"), true);
    Dispatch(QStringLiteral(R"({"command":"ADDNOTE","id_host":"1","id_session":"s-1","note":"fixed it"})"));
    Window.script(QStringLiteral("AddNoteToSession"), false);
    Dispatch(QStringLiteral(R"({"command":"ADDNOTE","id_session":"s-2","note":"again"})"));
    Dispatch(QStringLiteral(R"({"command":"ADDNOTE","id_session":"s-3"})"));
    Dispatch(QStringLiteral(R"({"command":"ADDNOTE","id_session":"","note":"n"})"));
    Dispatch(QStringLiteral(R"({"command":"ADDNOTE","note":"n"})"));
    EXPECT_EQ(WindowCalls(), QStringList({"AddNoteToSession(s-1,fixed it)", "AddNoteToSession(s-2,again)"}));
    EXPECT_EQ(Ports.Replies, QStringList({R"({"command":"ACTDONE","note_success":"1"})",
                                          R"({"command":"ACTDONE","note_success":"0"})"}));
}

TEST_F(ViewerRequestDispatchTest, TheEndOfASessionIsReportedWithAWholeEffectiveTimeAndAlwaysAcknowledged) {
    Dispatch(QStringLiteral(R"({"command":"DISTOHOST","target_host_id":"111","effective_time":"120","session_id":"s"})"));
    Dispatch(QStringLiteral(R"({"command":"DISTOHOST","target_host_id":"111","effective_time":"12 min","session_id":"s"})"));
    Dispatch(QStringLiteral(R"({"command":"DISTOHOST"})"));
    EXPECT_EQ(WindowCalls(), QStringList({"SendDisconnectHostToServer(111,s,120)", "SendDisconnectHostToServer(111,s,0)",
                                          "SendDisconnectHostToServer(,,0)"}));
    EXPECT_EQ(Ports.Replies, QStringList(3, R"({"command":"ACTDONE"})"));

    // Without a window the web call cannot be made; the viewer still hears the end is done.
    RecordingPorts alone(nullptr);
    DispatchViewerRequest(alone, QStringLiteral(R"({"command":"DISTOHOST","target_host_id":"111"})"));
    EXPECT_EQ(alone.Replies, QStringList({R"({"command":"ACTDONE"})"}));
}

TEST_F(ViewerRequestDispatchTest, ARegisteredHostIsRepliedWithItsKeysInOrderAndKeepsAGuidTheLinkHad) {
    Dispatch(QStringLiteral(R"({"command":"CONTOHOST","id":""})"));
    Dispatch(QStringLiteral(R"({"command":"CONTOHOST","id":"111222333"})"));  // refused: no host
    EXPECT_EQ(Ports.Replies, QStringList());
    EXPECT_EQ(Ports.Calls, QStringList({"ControlConnectToHost(111222333)"}));

    Ports.Host = ControlledHost{.computer_descr = "descr", .computer_name = "HOST", .country = "IT",
                                .ipaddress_lan = "10.0.0.5", .ipaddress_public = "198.51.100.4", .language = "it",
                                .organization_name = "Org", .os_version_number = "6.1", .os_version_full = "Debian 12",
                                .username = "ann", .version_remote = "4.8.0.2", .screen_height = "1080",
                                .screen_width = "1920", .device = "PC", .session_id = "77", .pc_cpu = "cpu",
                                .notallowaddaddressbook = "1", .mac_address = "00-11-22-33-44-55", .guid_host = "{guid}",
                                .serviceInstalled = true, .pc_ram = 8589934592, .active_monitor = 2, .num_monitor = 3};
    Dispatch(QStringLiteral(R"({"command":"CONTOHOST","id":"111222333"})"));
    ASSERT_EQ(Ports.Replies.size(), 1);
    EXPECT_EQ(Ports.Replies[0],
              R"({"command":"CONTOHOST","computer_descr":"descr","computer_name":"HOST","country":"IT",)"
              R"("ipaddress_lan":"10.0.0.5","ipaddress_public":"198.51.100.4","language":"it","organization_name":"Org",)"
              R"("os_version_number":"6.1","os_version_full":"Debian 12","username":"ann","version_remote":"4.8.0.2",)"
              R"("screen_height":"1080","screen_width":"1920","ServiceInstalled":"1","device":"PC","session_id":"77",)"
              R"("pc_cpu":"cpu","pc_ram":"8589934592","NotAllowAddAddressbook":"1","isOnBook":"1","active_monitor":"2",)"
              R"("num_monitor":"3","mac_address":"00-11-22-33-44-55","guid_host":"{guid}"})");
    EXPECT_EQ(Ports.State._guid_host, "{guid}");

    Ports.State._guid_host = QStringLiteral("{from the frame}");
    Ports.Host->notallowaddaddressbook = QStringLiteral("yes");
    Ports.Facts.isOnBook = false;
    Dispatch(QStringLiteral(R"({"command":"CONTOHOST","id":"111222333"})"));
    EXPECT_EQ(Ports.State._guid_host, "{from the frame}");
    EXPECT_TRUE(Ports.Replies.last().contains(R"("NotAllowAddAddressbook":"0","isOnBook":"0")"));
}

TEST_F(ViewerRequestDispatchTest, GroupsAreRepliedInOrderWithoutTheElementsLackingAKey) {
    Dispatch(QStringLiteral(R"({"command":"GRPADB"})"));  // the web call failed
    Ports.GroupsAnswer = QStringLiteral("<html>not json</html>");
    Dispatch(QStringLiteral(R"({"command":"GRPADB"})"));
    EXPECT_EQ(Ports.Replies, QStringList());

    Ports.GroupsAnswer = QStringLiteral(
        R"({"groups":[{"id_group":"2","name_group":"B"},{"id_group":"3"},{"name_group":"x"},7,)"
        R"({"name_group":"A","id_group":1,"more":"m"}]})");
    Dispatch(QStringLiteral(R"({"command":"GRPADB"})"));
    Ports.GroupsAnswer = QStringLiteral(R"({"other":[]})");
    Dispatch(QStringLiteral(R"({"command":"GRPADB"})"));
    EXPECT_EQ(Ports.Replies,
              QStringList({R"({"command":"GRPADB","groups":[{"id_group":"2","name_group":"B"},{"id_group":"1","name_group":"A"}]})",
                           R"({"command":"GRPADB","groups":[]})"}));
}

TEST_F(ViewerRequestDispatchTest, StatisticsNeedHostGuidAndCandidateTypeAndKeepOnlyTheNewRecord) {
    Ports.State._id_stats = QStringLiteral("old");
    Ports.StatsId = QStringLiteral("new");
    Dispatch(QStringLiteral(R"({"command":"CONSTAT","RemoteHost":"111","GuidHost":"{g}"})"));
    Dispatch(QStringLiteral(R"({"command":"CONSTAT","RemoteHost":"","GuidHost":"{g}","RemoteCandidateType":"host"})"));
    EXPECT_EQ(Ports.Calls, QStringList());
    EXPECT_EQ(Ports.State._id_stats, "old");

    Dispatch(QStringLiteral(R"({"command":"CONSTAT","RemoteHost":"111","GuidHost":"{g}","RemoteIP":"198.51.100.4",)"
                            R"("RemoteCandidateType":"srflx","RemoteCandidateIp":"198.51.100.4","RemoteCandidateProtocol":"udp",)"
                            R"("LocalCandidateType":"host","LocalCandidateIp":"10.0.0.2","LocalCandidateProtocol":"tcp"})"));
    EXPECT_EQ(Ports.Calls, QStringList({"RegisterConnectionStats(111,{g},198.51.100.4,srflx,198.51.100.4,udp,host,10.0.0.2,tcp)"}));
    EXPECT_EQ(Ports.State._id_stats, "new");

    Ports.StatsId.reset();  // a failed call leaves no record behind
    Dispatch(QStringLiteral(R"({"command":"CONSTAT","RemoteHost":"111","GuidHost":"{g}","RemoteCandidateType":"relay"})"));
    EXPECT_EQ(Ports.State._id_stats, "");
}

TEST_F(ViewerRequestDispatchTest, RightsAndQualityChangeTheLinkAndTheHostIsAskedAgain) {
    Dispatch(QStringLiteral(R"({"command":"RIGHTS","AllowControl":"0","ShareClipboard":"true"})"));
    EXPECT_FALSE(Ports.State._allowControl);
    EXPECT_TRUE(Ports.State._allowFileSharing);  // not sent: kept
    EXPECT_FALSE(Ports.State._shareClipboard);   // only "1" grants
    Dispatch(QStringLiteral(R"({"command":"RIGHTS","AllowControl":"1","AllowFileSharing":""})"));
    EXPECT_TRUE(Ports.State._allowControl);
    EXPECT_FALSE(Ports.State._allowFileSharing);

    Ports.State._VideoQuality = VQ_Medium;
    Dispatch(QStringLiteral(R"({"command":"Answer","id":"111","VideoQuality":"VQ_Poor"})"));
    Dispatch(QStringLiteral(R"({"command":"Answer","id":"111","VideoQuality":"VQ_Ultra"})"));
    Dispatch(QStringLiteral(R"({"command":"Answer","id":"222","VideoQuality":"vq_highest"})"));
    EXPECT_EQ(Ports.State._VideoQuality, VQ_Poor);
    const QString poor = QString::number(int(VQ_Poor));
    EXPECT_EQ(WindowCalls(), QStringList({"Answer(111," + poor + ")", "Answer(111," + poor + ")", "Answer(222," + poor + ")"}));
}

TEST_F(ViewerRequestDispatchTest, ClipboardFilesPassOnOnlyNamedFilesWithBytesAndFolders) {
    Dispatch(QStringLiteral(R"({"command":"PREPARECLIPFILE","peer":"111222333","device":"PC","clipboardtype":"CLIPFILE",)"
                            R"("files":[{"filename":"empty.txt","filesize":"0","type":"F","lastWrite":"1"},)"
                            R"({"filename":"","filesize":"10","type":"F"},)"
                            R"({"folder":"C:\\Docs","relativepath":"Docs","filename":"Docs","filesize":"0","type":"D","lastWrite":"20260101"},)"
                            R"({"type":"D","folder":""}]})"));
    ASSERT_EQ(Ports.Calls.size(), 1);
    const QString line = Ports.Calls[0].mid(QStringLiteral("ForwardToFileViewer(").size()).chopped(1);
    const PipeJsonReader message(line);
    ASSERT_TRUE(message.isObject()) << line.toStdString();
    EXPECT_EQ(KeysOf(line), QStringList({"command", "utilspath", "peer", "files"}));
    EXPECT_EQ(message.textOr("$.utilspath"), "/home/u/ZandrexClipboardUtils/ZandrexRemote");
    EXPECT_EQ(message.childCount("$.files"), 1u);
    EXPECT_EQ(message.textOr("$.files[0].folder"), "C:\\Docs");
    EXPECT_EQ(message.textOr("$.files[0].lastWRite"), "20260101");
    EXPECT_EQ(KeysOf(message.textOr("$.files[0]")),
              QStringList({"idfile", "folder", "relativepath", "filename", "filesize", "type", "lastWRite"}));
    EXPECT_EQ(message.textOr("$.files[0].idfile").size(), 32);

    Ports.Calls.clear();
    Dispatch(QStringLiteral(R"({"command":"PREPARECLIPFILE","clipboardtype":"CLIPTXT","txt":"hello"})"));
    Dispatch(QStringLiteral(R"({"command":"PREPARECLIPFILE","clipboardtype":"CLIPTXT","txt":""})"));
    Dispatch(QStringLiteral(R"({"command":"PREPARECLIPFILE","clipboardtype":"CLIPFILE","files":[]})"));
    Dispatch(QStringLiteral(R"({"command":"PREPARECLIPFILE","clipboardtype":"CLIPFILE","files":"none"})"));
    Dispatch(QStringLiteral(R"({"command":"PREPARECLIPFILE","clipboardtype":"OTHER","txt":"x"})"));
    EXPECT_EQ(Ports.Calls, QStringList({"SendClipTextToFileViewer(hello)"}));
}

TEST_F(ViewerRequestDispatchTest, TheWindowsRequestsPassTheirValuesAndNumbersReadAsZeroWhenTheyAreNone) {
    const QString lines[] = {
        R"({"command":"WAKEUPME","handle":"0"})",
        R"({"command":"WAKEUPME","handle":"x"})",
        R"({"command":"WAKEUPME","handle":"44040199"})",
        R"({"command":"SEMEFO","WinHandle":"77"})",
        R"({"command":"SEMEFO","handle":"78"})",
        R"({"command":"DISNOTE"})",
        R"({"command":"ADDTAB","idhost":"111","passwordhost":"pw","idgroup":"4"})",
        R"({"command":"INVCON","idhost":""})",
        R"({"command":"INVCON","idhost":"111"})",
        R"({"command":"GOFOGRD"})",
        R"({"command":"REFTOP","FileName":"","TitleDoc":"t"})",
        R"({"command":"REFTOP","FileName":"/tmp/print.pdf","TitleDoc":"Doc"})",
        R"({"command":"REPREV","op":"","Progress":"5"})",
        R"({"command":"REPREV","op":"SEND","Progress":"50","Sendign":"two","ToSend":"99999999999"})",
    };
    for (const QString& line : lines)
        Dispatch(line);
    EXPECT_EQ(WindowCalls(), QStringList({"SetAppInForeground(44040199)", "SetAppInForeground(77)",
                                          "disablePromptFotNoteAtTheEndOfsession()", "AddHostToAddressBook2(111,pw,4)",
                                          "SendInviteToConnect2(111)", "BringAppToFront(false)",
                                          "PrintRecivedFile(Doc,/tmp/print.pdf)", "SendingfileToPrint(SEND,50,0,0)"}));
}

TEST_F(ViewerRequestDispatchTest, CompanionRequestsAndThumbnailsGoToTheirPortsAsSent) {
    const QString chat = QStringLiteral(R"({"command":"RECEIVECHATMSG","msg":{"text":"a\u00e8"},"x":"1"})");
    const QString transfer = QStringLiteral(R"({"command":"FILETRANS", "idfile" : "AB"})");
    Dispatch(chat);
    Dispatch(transfer);
    Dispatch(QStringLiteral(R"({"command":"OPENCHAT","id":"111"})"));
    Dispatch(QStringLiteral(R"({"command":"CRECHAT","id":"111"})"));
    Dispatch(QStringLiteral(R"({"command":"UPDSST","id":"111","time_passed":"65","img_name":"Local\\T1","img_width":"1",)"
                            R"("img_height":"1","buff_size":"54120"})"));
    Dispatch(QStringLiteral(R"({"command":"UPDSST","id":"111","time_passed":"a while"})"));
    EXPECT_EQ(Ports.Calls, QStringList({"ForwardToChat(" + chat + ")", "ForwardToFileViewer(" + transfer + ")",
                                        "OpenChat(111)", "CreateChatRoom(111)",
                                        "StoreThumbnail(111,65,Local\\T1,54120,164,110)", "StoreThumbnail(111,0,,0,164,110)"}));
}
