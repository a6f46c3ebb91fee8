// The host side of live sessions on a list offscreen, the session component raising its events
// from threads of its own as it does, the companion stand-ins playing the pipe bridge and the
// chat program, and the user's encrypted database: an arrival writes its "CONNECT" row, shows the
// balloon, hides the wallpaper, makes the list item and opens the chat room; a departure writes
// "DISCONNECT", removes the item and closes the room. The list's menu, the close codes, the chat
// relay and the monitor, management and print events follow.

#include "companions/companion_message_ports.h"
#include "companions/companion_part.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/global_vars.h"
#include "tests/companions/companion_messages_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/qt_pump_until.h"
#include "tests/ui/program_databases.h"
#include "ui/hostsession/control_disconnect.h"
#include "desktopcontrol/chat_message_for_chat_program.h"
#include "ui/hostsession/last_conn_item.h"
#include "ui/hostsession/primary_form_host_session.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <thread>

namespace {

using namespace std::chrono_literals;

const TControlPCDescription kController{.id = QStringLiteral("123456789"),
                                        .ip = QStringLiteral("198.51.100.4"),
                                        .ip_lan = QStringLiteral("10.0.0.4"),
                                        .computer_name = QStringLiteral("WS-04"),
                                        .computer_descr = QStringLiteral("Service desk"),
                                        .organizzation = QStringLiteral("Acme"),
                                        .versionRemote = QStringLiteral("4.7.4.6"),
                                        .Device = QStringLiteral("PC"),
                                        .FullVersionRemote = 40704006};

QJsonObject Json(const QString& line) { return QJsonDocument::fromJson(line.toUtf8()).object(); }

// Runs `raise` on a thread of its own, as the component does, while this thread runs its events.
void RaiseFromComponentThread(const std::function<void()>& raise) {
    std::atomic<bool> done{false};
    std::thread component([&] {
        raise();
        done = true;
    });
    PumpQtUntil([&] { return done.load(); }, 20s);
    component.join();
}

class HostSessionEventsTest : public CompanionMessagesFixture {
protected:
    void SetUp() override {
        CompanionMessagesFixture::SetUp();
        CompanionMessagePortsSlot::install({.WindowsNotificationsOn = [] { return true; }});
        GV_PipeBridgeStarted = 777;
        GV_AllowRemoveDesktopBackground = true;
        Hooks.install();
        ASSERT_EQ(Databases.Install(), QString());
        Home.setLayout(new QVBoxLayout());
        Home.layout()->addWidget(&ConnectedList);
        Home.show();
        Control = TZRTCDesktopControl::Create();
        Session = std::make_unique<PrimaryFormHostSession>(PrimaryFormHostSessionParts{
            .connectedList = &ConnectedList,
            .control = Control,
            .ask = [this](const QString& title, const QString& text) {
                Questions << title + QStringLiteral(": ") + text;
                return AnswerYes;
            },
            .updateDisplaySettings = [this] { ++DisplaySettingsSent; },
            .getControlInfo = [this](const IControlPCPtr& control) {
                ++WhoisCalls;
                control->SetIpLan(QStringLiteral("10.9.9.9"));
                control->SetOrganizzation(QStringLiteral("From the web"));
            },
            .showRemotePrinterWindow = [this](int32_t a, int32_t b, int32_t c, int32_t d) {
                PrinterWindow << QStringLiteral("show %1 %2 %3 %4").arg(a).arg(b).arg(c).arg(d);
            },
            .closeRemotePrinterWindow = [this] { PrinterWindow << QStringLiteral("close"); },
        });
    }
    void TearDown() override {
        Session.reset();
        Control.reset();
        GV_AllowRemoveDesktopBackground = false;
        CompanionMessagesFixture::TearDown();
    }

    IControlPCPtr Arrive(TControlPCDescription description = kController) {
        IControlPCPtr control = TControlPC::Create(description);
        Control->GetControls().AddOrReplace(control);
        RaiseFromComponentThread([&] { Control->Events()->Raise(control_event::OnAddControl{control}); });
        // The arrival was queued to this thread.
        PumpQtUntil([&] { return ControlRows().size() > 0 && ControlRows().last().startsWith(description.id); }, 20s);
        return control;
    }
    void Leave(const IControlPCPtr& control) {
        Control->GetControls().Remove(control);
        RaiseFromComponentThread([&] { Control->Events()->Raise(control_event::OnDeleteControl{control}); });
    }
    QStringList ControlRows() { return Databases.ControlHistoryRows(); }
    TFormLastConnItem* Item(const QString& id) {
        return Home.findChild<TFormLastConnItem*>(QStringLiteral("FR_LastConnControlItem_") + id);
    }
    static QStringList Commands(const QStringList& lines) {
        QStringList commands;
        for (const QString& line : lines)
            commands << Json(line).value("command").toString();
        return commands;
    }

    CompanionPart Hooks;
    ProgramDatabases Databases;
    QWidget Home;
    QScrollArea ConnectedList;
    std::shared_ptr<TZRTCDesktopControl> Control;
    std::unique_ptr<PrimaryFormHostSession> Session;
    QStringList Questions;
    bool AnswerYes = true;
    int DisplaySettingsSent = 0;
    int WhoisCalls = 0;
    QStringList PrinterWindow;
};

TEST_F(HostSessionEventsTest, AnArrivalWritesItsRowShowsTheBalloonAndTheItemAndOpensTheChatRoom) {
    CompanionProcess& bridge = startCompanion(TCT_CLIPIPE);
    CompanionProcess& chat = startCompanion(TCT_Chat);
    const IControlPCPtr control = Arrive();

    EXPECT_EQ(ControlRows(), QStringList{QStringLiteral(
                                 "123456789||WS-04|Service desk|Acme|198.51.100.4|10.0.0.4||4.7.4.6|CONNECT")});
    EXPECT_EQ(WhoisCalls, 0) << "a known LAN address needs no web API";
    const QStringList bridgeLines = withoutTrayMenu(receivedLines(bridge, 2));
    ASSERT_EQ(Commands(bridgeLines), (QStringList{QStringLiteral("HIDEWALPAPER"), QStringLiteral("REQTISHOW")}));
    const QJsonObject balloon = Json(bridgeLines[1]);
    EXPECT_EQ(balloon.value("text").toString(), QStringLiteral("Remote control session started by*ID: 123 456 789"));
    EXPECT_EQ(balloon.value("iconindex").toVariant().toString(), QStringLiteral("3"));
    const QStringList chatLines = receivedLines(chat, 1);
    ASSERT_EQ(chatLines.size(), 1);
    EXPECT_EQ(chatLines[0], QStringLiteral(R"({"command":"OPENCHATROOM","peer":"123456789","Ctype":"C"})"));

    TFormLastConnItem* item = Item(QStringLiteral("123456789"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->_idhost, QStringLiteral("123 456 789"));
    EXPECT_EQ(item->scGPLabel_IdRemote->text(), QStringLiteral("123 456 789 - Acme"));
    // The computer is a picture of the program's own, not a glyph some font may lack.
    EXPECT_FALSE(item->scGPCharImage_Pc->pixmap().isNull());
    EXPECT_TRUE(item->scGPCharImage_Pc->text().isEmpty());
    EXPECT_EQ(item->size(), QSize(TFormLastConnItem::kWidth, TFormLastConnItem::kHeight + 4));
    EXPECT_EQ(control->GetStatus_on_interface(), TControlStatusOnInterface::SCDisplayed);
    EXPECT_TRUE(Session->list().MenuAttached());
}

TEST_F(HostSessionEventsTest, AControllerWithoutALanAddressIsAskedAboutFirst) {
    TControlPCDescription unknown = kController;
    unknown.ip_lan.clear();
    unknown.organizzation.clear();
    Arrive(unknown);
    EXPECT_EQ(WhoisCalls, 1);
    EXPECT_TRUE(ControlRows().value(0).endsWith(QStringLiteral("|From the web|198.51.100.4|10.9.9.9||4.7.4.6|CONNECT")))
        << ControlRows().value(0).toStdString();
}

TEST_F(HostSessionEventsTest, ADepartureWritesItsRowThenRemovesTheItemAndClosesTheChatRoom) {
    CompanionProcess& chat = startCompanion(TCT_Chat);
    const IControlPCPtr control = Arrive();
    ASSERT_NE(Item(kController.id), nullptr);
    Leave(control);
    EXPECT_EQ(ControlRows().size(), 2);
    EXPECT_TRUE(ControlRows().value(1).endsWith(QStringLiteral("|DISCONNECT")));
    // The removal is queued behind the departure.
    EXPECT_TRUE(PumpQtUntil([&] { return Item(kController.id) == nullptr; }, 20s));
    const QStringList lines = receivedLines(chat, 2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral(R"({"command":"CLOSECHATROOM","peer":"123456789"})"));
}

TEST_F(HostSessionEventsTest, AControllerThatArrivedWhileHiddenGetsItsItemDatedAtTheNextShow) {
    ManualClock clock(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
    CompanionProcess& chat = startCompanion(TCT_Chat);
    Home.hide();
    Arrive();
    // Row and chat room at once, no item.
    EXPECT_EQ(receivedLines(chat, 1).size(), 1);
    EXPECT_EQ(Item(kController.id), nullptr);

    clock.setDateTime(QDateTime(QDate(2026, 3, 15), QTime(11, 30)));
    Home.show();
    Session->list().AddControlsToVisibleList();
    TFormLastConnItem* item = Item(kController.id);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->scGPLabel_LastConnDate->text(), QStringLiteral("15/03/2026 11:30"));
    // A second show makes no second item.
    Session->list().AddControlsToVisibleList();
    EXPECT_EQ(Session->list().items().size(), 1);
}

TEST_F(HostSessionEventsTest, OpenChatOnlyForComputers) {
    CompanionProcess& chat = startCompanion(TCT_Chat);
    TControlPCDescription phone = kController;
    phone.id = QStringLiteral("222333444");
    phone.Device = QStringLiteral("AND");
    Arrive(phone);
    Arrive();
    receivedLines(chat, 2);
    for (const char* id : {"222333444", "123456789"}) {
        TFormLastConnItem* item = Item(QLatin1String(id));
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(item, Qt::RightButton);
        Session->list().Chat1Click();
    }
    const QStringList lines = receivedLines(chat, 3);
    // Only the computer's room was shown.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2], QStringLiteral(R"({"command":"VIEWCHATROOM","idclient":"123456789"})"));
}

TEST_F(HostSessionEventsTest, CloseConnectionAsksAndDisconnectsOnlyOnYes) {
    ConnectedControlsList& list = Session->list();
    // No selection: no question.
    list.CloseConnection1Click();
    EXPECT_TRUE(Questions.isEmpty());

    const IControlPCPtr control = Arrive();
    QTest::mouseClick(Item(kController.id), Qt::LeftButton);
    EXPECT_EQ(list.selectedId(), QStringLiteral("123 456 789"));
    EXPECT_TRUE(Item(kController.id)->ColorOver());
    AnswerYes = false;
    list.CloseConnection1Click();
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions[0], QStringLiteral(
                                "Control disconnect: Are you sure you want to close the incoming connection by 123 456 789 ?"));
    EXPECT_TRUE(list.selectedId().isEmpty());
    EXPECT_TRUE(Control->GetControls().IsControl(kController.id));

    // "Yes": the client holds no such peer here, so the item goes at once and the call is closed.
    QTest::mouseClick(Item(kController.id), Qt::LeftButton);
    AnswerYes = true;
    list.CloseConnection1Click();
    EXPECT_TRUE(PumpQtUntil([&] { return Item(kController.id) == nullptr; }, 20s));
}

TEST(ControlDisconnect, EachReasonSendsItsCodeAndTheCallIsClosedInEveryCase) {
    struct Case {
        CT_TReasonsToDisconnect reason;
        const char* code;
    };
    using enum CT_TReasonsToDisconnect;
    const Case cases[] = {{toUpdate, "|CCloseTU|"},     {toRestart, "|CCloseTR|"},       {toDisconnect, "|CClose|"},
                          {toIstallService, "|CCloseIS|"}, {toChangeDisplaySettings, "|CCloseDS|"},
                          {toRestartSystem, "|CCloseRS|"}, {toRefreshConnection, ""},     {toChangeServer, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        QStringList calls;
        HostSessionLinks links;
        links.containPeer = [](const QString& id) { return id == QStringLiteral("1"); };
        links.sendPack = [&](const QString& id, TPackType kind, const QString& text, const QByteArray& data, int timeoutMs) {
            EXPECT_EQ(kind, PkT_TXT);
            EXPECT_TRUE(data.isEmpty());
            calls << QStringLiteral("send %1 %2 %3").arg(id, text).arg(timeoutMs);
            return false;  // a failed send still closes the call
        };
        links.reqCloseCall = [&](const QString& id) { calls << QStringLiteral("close ") + id; };
        QStringList missing;
        DisconnectControl(QStringLiteral("1"), c.reason, links, [&](const QString& id) { missing << id; });
        DisconnectControl(QStringLiteral("2"), c.reason, links, [&](const QString& id) { missing << id; });
        QStringList expected;
        if (*c.code)
            expected << QStringLiteral("send 1 %1 3000").arg(QLatin1String(c.code));
        expected << QStringLiteral("close 1") << QStringLiteral("close 2");
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(missing, QStringList{QStringLiteral("2")});
    }
}

TEST(ControlDisconnect, ClosingAllWalksASnapshotOfTheRegistry) {
    TControls registry;
    for (const char* id : {"1", "2", "3"}) {
        TControlPCDescription description = kController;
        description.id = QLatin1String(id);
        registry.AddOrReplace(TControlPC::Create(description));
    }
    HostSessionLinks links;
    links.controls = [&] { return registry.ToArray(); };
    links.containPeer = [](const QString&) { return true; };
    QStringList closed;
    // Each close takes its controller out of the registry, as the component does.
    links.reqCloseCall = [&](const QString& id) {
        closed << id;
        registry.RemoveById(id);
    };
    CloseAllConrtolConnection(CT_TReasonsToDisconnect::toDisconnect, links, {});
    closed.sort();
    EXPECT_EQ(closed, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

TEST(ControllerChatMessage, IsRebuiltInTheChatProgramsKeyOrderWithOnlyWhatWasSent) {
    struct Case {
        const char* name;
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"full",
         R"({"receiverPeer":"9","chatRoomInfo":{"peers":["1","2",3],"startTime":"t0","ownerAdmin":"1","x":1},)"
         R"("direction":"in","text":"a/b","time":"12:00","SenderPeer":"1","forwardMsg":"0","extra":"x"})",
         R"({"command":"RECEIVECHATMSG","msgtopeer":{"time":"12:00","text":"a/b","SenderPeer":"1","direction":"in",)"
         R"("forwardMsg":"0","receiverPeer":"9","chatRoomInfo":{"ownerAdmin":"1","startTime":"t0","peers":["1","2"]}}})"},
        {"sparse", R"({"text":"hi","chatRoomInfo":{}})",
         R"({"command":"RECEIVECHATMSG","msgtopeer":{"text":"hi","chatRoomInfo":{}}})"},
        {"not JSON", "hello", ""},
        {"not an object", "[1,2]", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChatMessageForChatProgram(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
    // Nesting deep enough to exhaust a thread's stack is refused unread.
    const QString deep = QStringLiteral(R"({"text":"hi","x":)") + QString(100000, QLatin1Char('[')) +
                         QString(100000, QLatin1Char(']')) + QLatin1Char('}');
    EXPECT_TRUE(ChatMessageForChatProgram(deep).isEmpty());
}

TEST_F(HostSessionEventsTest, AControllersChatReachesTheChatProgram) {
    CompanionProcess& chat = startCompanion(TCT_Chat);
    RaiseFromComponentThread([&] {
        Control->Events()->Raise(
            control_event::OnReceiveChatMessage{QStringLiteral("1"), QStringLiteral(R"({"text":"hi","time":"t"})")});
    });
    const QStringList lines = receivedLines(chat, 1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral(R"({"command":"RECEIVECHATMSG","msgtopeer":{"time":"t","text":"hi"}})"));
}

TEST_F(HostSessionEventsTest, ThePrintEventsDriveTheProgressWindowAndOnlyACompleteJobIsSaved) {
    QTemporaryDir temp;
    GV_TempFolder = temp.path() + QStringLiteral("/");
    const auto events = Control->Events();
    events->Raise(control_event::OnSendingfileToPrint{QStringLiteral("1"), QStringLiteral("f"),
                                                      TFileToPrintStatus::Queded, 5, 6, 7});
    events->Raise(control_event::OnSendingfileToPrint{QStringLiteral("1"), QStringLiteral("f"),
                                                      TFileToPrintStatus::Sending, 40, 3, 2});
    events->Raise(control_event::OnSendingfileToPrint{QStringLiteral("1"), QStringLiteral("f"),
                                                      TFileToPrintStatus::Error, 0, 0, 0});
    events->Raise(control_event::OnSendingfileToPrint{QStringLiteral("1"), QStringLiteral("f"),
                                                      TFileToPrintStatus::Complete, 0, 0, 0});
    EXPECT_EQ(PrinterWindow, (QStringList{QStringLiteral("show 0 0 0 0"), QStringLiteral("show 1 40 2 3"),
                                          QStringLiteral("close")}));

    events->Raise(control_event::OnReceiveFileToPrint{QStringLiteral("1"), QStringLiteral("job1"),
                                                      QStringLiteral("Doc"), TFileToPrintStatus::Sending,
                                                      QByteArray("%PDF-partial")});
    EXPECT_FALSE(QFile::exists(temp.filePath(QStringLiteral("job1.pdf"))));
    events->Raise(control_event::OnReceiveFileToPrint{QStringLiteral("1"), QStringLiteral("job1"),
                                                      QStringLiteral("Doc"), TFileToPrintStatus::Complete,
                                                      QByteArray("%PDF-1.4")});
    QFile saved(temp.filePath(QStringLiteral("job1.pdf")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("%PDF-1.4"));
    // A peer's name cannot leave the temporary folder.
    events->Raise(control_event::OnReceiveFileToPrint{QStringLiteral("1"), QStringLiteral("../escape"),
                                                      QStringLiteral("Doc"), TFileToPrintStatus::Complete,
                                                      QByteArray("x")});
    EXPECT_FALSE(QFile::exists(temp.filePath(QStringLiteral("../escape.pdf"))));
    GV_TempFolder = QString();
}

TEST_F(HostSessionEventsTest, StreamingThatEndsOnThePrimaryMonitorSendsNoDisplaySettings) {
    // Whatever display the test runs on: without one the primary counts as monitor 0.
    int32_t primary = 0;
    const std::vector<ZRTCMonitor> monitors = Control->MonitorInfo();
    for (int32_t index = 0; index < int32_t(monitors.size()); ++index)
        if (monitors[size_t(index)].Primary)
            primary = index;
    Control->Events()->Raise(control_event::OnStopStreaming{primary});
    EXPECT_EQ(DisplaySettingsSent, 0);
    Control->Events()->Raise(control_event::OnStopStreaming{primary + 1});
    EXPECT_EQ(DisplaySettingsSent, 1);
    EXPECT_EQ(GV_ActiveMonitor.load(), primary);
    Control->Events()->Raise(control_event::OnActiveMonitorChange{2});
    EXPECT_EQ(DisplaySettingsSent, 2);
    EXPECT_EQ(GV_ActiveMonitor.load(), 2);
    GV_ActiveMonitor = 0;
}

TEST_F(HostSessionEventsTest, PeerActivityMarksTheControllerAlive) {
    ManualClock clock;
    const IControlPCPtr control = TControlPC::Create(kController);
    Control->GetControls().AddOrReplace(control);
    control->SetAttemptToContact(3);
    RaiseFromComponentThread([&] {
        Control->Events()->Raise(control_event::OnPeerEvent{kController.id, TPerrEvent::TPE_Msg});
    });
    EXPECT_EQ(control->GetAttemptToContact(), 0);
    EXPECT_NE(control->GetLastContactDateTime(), 0);
    EXPECT_NE(GV_LastMessageTime.load(), 0);
    // A frame only stamps the program's last activity.
    control->SetAttemptToContact(2);
    Control->Events()->Raise(control_event::OnPeerEvent{kController.id, TPerrEvent::TPE_Frame});
    EXPECT_EQ(control->GetAttemptToContact(), 2);
}

TEST_F(HostSessionEventsTest, OnlyTheThreeManagementWordsAct) {
    QStringList acted;
    HostSessionEvents events({.list = &Session->list(),
                              .autoUpdate = [&] { acted << QStringLiteral("update"); },
                              .reboot = [&] { acted << QStringLiteral("reboot"); },
                              .rebootPCinSafeMode = [&] { acted << QStringLiteral("safe mode"); }});
    for (const char* word : {"CAutoUpdate", "CReboot", "CRebPC", "CInvCon|text", "creboot"})
        events.RTCDesktopControlReceiveCMDAppMessage({QStringLiteral("1"), QLatin1String(word)});
    EXPECT_EQ(acted, (QStringList{QStringLiteral("update"), QStringLiteral("reboot"), QStringLiteral("safe mode")}));
}

// The component's table still holds the handlers of a host session that went: a late event from
// one of the component's threads reaches nothing of it.
TEST_F(HostSessionEventsTest, ASessionThatWentHearsNoLateEvent) {
    const IControlPCPtr control = Arrive();
    const QStringList rows = ControlRows();
    Session.reset();
    const auto events = Control->Events();
    ASSERT_TRUE(events->Handles<control_event::OnDeleteControl>());
    RaiseFromComponentThread([&] {
        events->Raise(control_event::OnDeleteControl{control});
        events->Raise(control_event::OnAddControl{control});
        events->Raise(control_event::OnActiveMonitorChange{1});
    });
    EXPECT_EQ(ControlRows(), rows);
    EXPECT_EQ(DisplaySettingsSent, 0);
}

}  // namespace
