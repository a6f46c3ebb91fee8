#include "companions/pipe_bridge_messages.h"
#include "companions/tray_messages.h"
#include "foundation/language_lookup.h"
#include "foundation/memory_ini_file.h"
#include "foundation/rebranding_values.h"
#include "tests/companions/companion_messages_fixture.h"
#include "tests/support/program_log_capture.h"
#include "platform/pipe_client.h"
#include "tests/support/rebranding_resource.h"
#include "tests/support/recording_main_form.h"

namespace {

// A language of the test's own, with an apostrophe written as the language files write it.
std::shared_ptr<const MemoryIniFile> TestLanguage() {
    auto ini = std::make_shared<MemoryIniFile>();
    ini->SetStrings({QStringLiteral("[MESSAGES_STRINGS]"), QStringLiteral("Open user interface of @1=Apri l`interfaccia di @1"),
                     QStringLiteral("Disable unattended access=Disattiva accesso non presidiato"),
                     QStringLiteral("Logout=Esci dall`account"), QStringLiteral("Hide=Nascondi"), QStringLiteral("Quit=Esci"),
                     QStringLiteral("@1 is already running =@1 è già in esecuzione")});
    return ini;
}

class TrayMessagesTest : public CompanionMessagesFixture {
protected:
    void SetUp() override {
        CompanionMessagesFixture::SetUp();
        FSavedPid = GV_PID.load();
        GV_PID = 4321;
        GV_LanguageIni = TestLanguage();
        CT_ProgramVersionInfo version;
        version.Major = 4;
        version.Minor = 7;
        version.Release = 5;
        version.Build = 12;
        GV_ProgramVersion = version;
    }
    void TearDown() override {
        GV_PID = FSavedPid;
        GV_LanguageIni = nullptr;
        GV_ProgramVersion = CT_ProgramVersionInfo{};
        GV_StartedAsService = false;
        GV_bIsRebranded = false;
        GV_RebrandingIni = nullptr;
        GV_OperatorInfo = CT_TOperatorInfo{};
        GV_DebugMode = false;
        CompanionMessagesFixture::TearDown();
    }

    static void Rebrand(bool startServiceAllowed) {
        auto ini = std::make_shared<MemoryIniFile>();
        ini->LoadFromBytes(RebrandingResource({{QStringLiteral("an"), QStringLiteral("Acme Desk")},
                                               {QStringLiteral("ci"), QStringLiteral("Acme|w|m|p")},
                                               {QStringLiteral("ss"), startServiceAllowed ? QStringLiteral("x|1") : QStringLiteral("x|0")}}));
        GV_RebrandingIni = std::shared_ptr<const MemoryIniFile>(std::move(ini));
        GV_bIsRebranded = true;
    }

    static void WithNotifications(bool on) {
        CompanionMessagePortsSlot::install({.WindowsNotificationsOn = [on] { return on; }, .MainWindowId = [] { return uint64_t(71303175); }});
    }

    int32_t FSavedPid = 0;
};

TEST_F(TrayMessagesTest, TrayMenuFollowsHowTheProgramRunsItsBrandAndTheOperator) {
    struct Case {
        const char* name;
        bool service;
        std::optional<bool> rebrandedWithSS;  // nothing: not rebranded
        bool operatorLoggedIn;
        QString line;
    };
    const QString userStarted = QStringLiteral(
        R"({"command":"RESTICHICON","labels":"4","label0":"Apri l'interfaccia di Zandrex Remote","status0":"1",)"
        R"("label1":"Disattiva accesso non presidiato","status1":"0","label2":"Esci dall'account","status2":"0",)"
        R"("label3":"Esci","status3":"1","pid":"4321","MYHWND":"71303175"})");
    auto variant = [&](const char* from, const char* to) { return QString(userStarted).replace(QLatin1String(from), QLatin1String(to)); };
    const std::vector<Case> cases{
        {"started by the user", false, std::nullopt, false, userStarted},
        {"operator logged in", false, std::nullopt, true, variant(R"("status2":"0")", R"("status2":"1")")},
        {"started by the service",
         true,
         std::nullopt,
         false,
         variant(R"("status1":"0")", R"("status1":"1")").replace(QStringLiteral(R"("label3":"Esci")"), QStringLiteral(R"("label3":"Nascondi")"))},
        {"rebranded, service switch allowed",
         true,
         true,
         false,
         variant(R"("status1":"0")", R"("status1":"1")")
             .replace(QStringLiteral("Zandrex Remote"), QStringLiteral("Acme Desk"))
             .replace(QStringLiteral(R"("label3":"Esci")"), QStringLiteral(R"("label3":"Nascondi")"))},
        {"rebranded, service switch not allowed",
         true,
         false,
         false,
         variant("Zandrex Remote", "Acme Desk").replace(QStringLiteral(R"("label3":"Esci")"), QStringLiteral(R"("label3":"Nascondi")"))},
        {"rebranded, started by the user", false, true, false, variant("Zandrex Remote", "Acme Desk")},
    };
    WithNotifications(true);
    const CompanionProcess& bridge = startCompanion(TCT_CLIPIPE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GV_StartedAsService = c.service;
        GV_bIsRebranded = false;
        GV_RebrandingIni = nullptr;
        if (c.rebrandedWithSS)
            Rebrand(*c.rebrandedWithSS);
        CT_TOperatorInfo operatorInfo;
        operatorInfo.sOperatorRole = c.operatorLoggedIn ? QStringLiteral("admin") : QString();
        GV_OperatorInfo = operatorInfo;
        const int before = int(bridge.receivedLines().size());
        ASSERT_TRUE(GF_SetPipeAppTrayIconMenu());
        EXPECT_TRUE(bridge.waitForReceived([&](const QStringList& lines) { return lines.mid(before).contains(c.line); }))
            << bridge.receivedLines().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(TrayMessagesTest, BalloonsNeedTheNotificationsSwitchAndAStartedBridge) {
    ProgramLogCapture log;
    GV_DebugMode = true;
    const CompanionProcess& bridge = startCompanion(TCT_CLIPIPE);
    GF_ShowTrayIconBalloon(QStringLiteral("T"), QStringLiteral("switch not there"), -1, QStringLiteral("bi_none"));
    WithNotifications(false);
    GF_ShowTrayIconBalloon(QStringLiteral("T"), QStringLiteral("switch off"), -1, QStringLiteral("bi_none"));
    WithNotifications(true);
    GF_ShowTrayIconBalloon(QStringLiteral("T"), QStringLiteral("bridge not started"), -1, QStringLiteral("bi_none"));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[GF_ShowTrayIconBalloon] - GV_PipeBridgeStarted false ")));
    EXPECT_FALSE(log.text().contains(QStringLiteral("REQTISHOW")));

    GV_PipeBridgeStarted = 777;
    GF_ShowTrayIconBalloon(QStringLiteral("Session"), QStringLiteral("Remote control session started by 123"), 2, QStringLiteral("bi_info"));
    ShowAlreadyRunningBalloon();
    ASSERT_TRUE(bridge.waitForReceived([](const QStringList& lines) { return withoutTrayMenu(lines).size() >= 2; }));
    EXPECT_EQ(withoutTrayMenu(bridge.receivedLines()), (QStringList{
                         R"({"command":"REQTISHOW","title":"Session","text":"Remote control session started by 123","icon":"bi_info","iconindex":"2"})",
                         QStringLiteral(R"({"command":"REQTISHOW","title":"Zandrex Remote 4.7.5.12","text":"Zandrex Remote è già in esecuzione","icon":"bi_none","iconindex":"-1"})"),
                     }))
        << "only the balloons shown with the switch on and the bridge started";
    EXPECT_TRUE(log.text().contains(QStringLiteral("[GF_ShowTrayIconBalloon] REQTISHOW Remote control session started by 123")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[GF_ShowTrayIconBalloon] - End ")));
}

// The pipe server's two replies made through the tray messages: the menu when the bridge
// registers, the balloon when another instance wakes this one.
TEST_F(TrayMessagesTest, BridgeGetsTheMenuOnRegisteringAndTheBalloonWhenAnotherInstanceWakesThisOne) {
    RecordingMainForm form;
    server->setPrimaryForm(form.interfaceHandle<IMainFormInterface>());
    WithNotifications(true);
    GV_PipeBridgeStarted = 777;
    const CompanionProcess& bridge = startCompanion(TCT_CLIPIPE);
    const QString menu = QStringLiteral(
        R"({"command":"RESTICHICON","labels":"4","label0":"Apri l'interfaccia di Zandrex Remote","status0":"1",)"
        R"("label1":"Disattiva accesso non presidiato","status1":"0","label2":"Esci dall'account","status2":"0",)"
        R"("label3":"Esci","status3":"1","pid":"4321","MYHWND":"71303175"})");
    EXPECT_EQ(receivedLines(bridge, 1).value(0), menu);

    PipeClient otherInstance;
    ASSERT_TRUE(otherInstance.connect(server->pipeName(), std::chrono::seconds(5)));
    ASSERT_TRUE(otherInstance.sendLine(QStringLiteral(R"({"command":"WAKEUPNEO","op":"REOPEN"})")).ok());
    ASSERT_TRUE(otherInstance.sendLine(QStringLiteral(R"({"command":"WAKEUPNEO"})")).ok());
    EXPECT_TRUE(waitUntil([&] { return form.Journal.calls().size() >= 2; }));
    EXPECT_EQ(form.Journal.calls(), (QStringList{QStringLiteral("BringAppToFront(false)"), QStringLiteral("BringAppToFront(false)")}));
    ASSERT_TRUE(GF_PipeDebugMODE(false));  // what the wake-ups queued is ahead of this one
    EXPECT_EQ(receivedLines(bridge, 3),
              (QStringList{menu,
                           QStringLiteral(R"({"command":"REQTISHOW","title":"Zandrex Remote 4.7.5.12","text":"Zandrex Remote è già in esecuzione","icon":"bi_none","iconindex":"-1"})"),
                           QStringLiteral(R"({"command":"DEBUGMODE","state":"0"})")}))
        << "one balloon, for the reopening only";
    server->setPrimaryForm({});
}

}  // namespace
