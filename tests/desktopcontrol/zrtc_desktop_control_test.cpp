// The session component's own state: values at creation, its log, the engine binding, the event
// raisers and what outlives it.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "foundation/program_version.h"
#include "tests/support/desktop_control_fixture.h"
#include "tests/support/fake_main_window_handlers.h"
#include "tests/support/manual_clock.h"
#include "tests/support/recording_file_transfer.h"
#include "transport/zrtc_file_transfer.h"

#include <stdexcept>

namespace {

using DesktopControl = DesktopControlFixture;

TEST_F(DesktopControl, ValuesAtCreation) {
    const CT_ProgramVersionInfo own = OwnProgramVersion();
    EXPECT_EQ(Control->Version(),
              QStringLiteral("%1.%2.%3.%4").arg(own.Major).arg(own.Minor).arg(own.Release).arg(own.Build));
    EXPECT_TRUE(Control->AllowChangeResolution());
    EXPECT_FALSE(Control->Connected());
    EXPECT_FALSE(Control->LogActive());
    EXPECT_FALSE(Control->DebugOn());
    EXPECT_FALSE(Control->LockLocalInput());
    EXPECT_FALSE(Control->SendFileControlPrinterStopped());
    EXPECT_FALSE(Control->GetStopAllThread());
    EXPECT_FALSE(Control->IsNewProcedure());
    EXPECT_FALSE(Control->VideRecorderDLL_Loaded());
    EXPECT_TRUE(Control->IDControlLastAction().isEmpty());
    EXPECT_TRUE(Control->ClipboardOnLogon().isEmpty());
    EXPECT_EQ(Control->GetActiveMonitor(), 0);
    EXPECT_EQ(Control->ClientWebRTC(), nullptr);
    EXPECT_EQ(Control->getFileTransfer(), nullptr);
    EXPECT_FALSE(Control->InStreaming());
    EXPECT_EQ(Control->GetCountPeers(), 0);
    EXPECT_EQ(Control->GetPeer(QStringLiteral("444555666")), nullptr);
    EXPECT_EQ(Control->GetControls().Count(), 0);
    EXPECT_TRUE(LogFiles().isEmpty());
    EXPECT_TRUE(Control->GetID().isEmpty());
    Control->SetID(QStringLiteral("111222333"));
    Control->SetPassword(QStringLiteral("secret"));
    EXPECT_EQ(Control->GetID(), QStringLiteral("111222333"));
    EXPECT_EQ(Control->GetPassword(), QStringLiteral("secret"));
}

TEST_F(DesktopControl, TheLogNeedsItsFolderBeforeItIsSwitchedOn) {
    ManualClock clock(QDateTime(QDate(2026, 3, 15), QTime(9, 30)));
    Control->SetLogActive(true);
    Control->WriteLog(QStringLiteral("[Test] forced"), true, true);
    EXPECT_TRUE(Control->DrainLog(std::chrono::seconds(5)));
    EXPECT_TRUE(QDir(Logs.path()).isEmpty());

    Control->SetLogPath(Logs.path() + QLatin1Char('/'));
    Control->SetLogActive(true);
    Control->WriteLog(QStringLiteral("[Test] now written"), true, false);
    EXPECT_TRUE(LogText().contains(QStringLiteral("[Test] now written")));
    EXPECT_EQ(LogFiles(), QStringList{QStringLiteral("ZRTC_DControl_20260315.log")});
}

TEST_F(DesktopControl, WriteLogGating) {
    struct Row {
        bool LogActive, DebugOn, Error, WriteHovewer, Written;
    };
    const Row rows[] = {
        {false, false, false, false, false}, {false, true, true, true, false}, {false, false, true, false, false},
        {true, false, false, false, false},  {true, true, false, false, true},  {true, false, true, false, true},
        {true, false, false, true, true},    {true, true, true, true, true},
    };
    Control->SetLogPath(Logs.path() + QLatin1Char('/'));
    Control->SetLogActive(true);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        Control->SetLogActive(row.LogActive);
        Control->SetDebugOn(row.DebugOn);
        Control->WriteLog(QStringLiteral("[Row] %1.").arg(i), row.Error, row.WriteHovewer);
    }
    const QString text = LogText();
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(text.contains(QStringLiteral("[Row] %1.").arg(i)), rows[i].Written) << "row " << i;
}

TEST_F(DesktopControl, TheEngineGetsTheSessionAndTheLogSettings) {
    auto engine = std::make_shared<TZRTCFileTransfer>(false);
    Control->SetFileTransfer(engine);
    EXPECT_EQ(engine->GetDesktopControl(), std::static_pointer_cast<ITransferSession>(Control));
    EXPECT_EQ(Control->getFileTransfer(), engine);

    Control->SetFileTransfer(nullptr);
    EXPECT_EQ(Control->FileTransfer(), engine);
    EXPECT_EQ(engine->GetDesktopControl(), std::static_pointer_cast<ITransferSession>(Control));

    Control->SetLogPath(Logs.path() + QLatin1Char('/'));
    Control->SetLogActive(true);
    EXPECT_EQ(engine->LogPath(), Logs.path() + QLatin1Char('/'));
    EXPECT_TRUE(engine->LogActive());
    Control->SetLogActive(false);
    EXPECT_FALSE(engine->LogActive());

    // The component's own calls may go to a stand-in; the engine stays bound meanwhile.
    auto recording = std::make_shared<RecordingFileTransfer>();
    Control->UseFileTransferCalls(recording);
    EXPECT_EQ(Control->getFileTransfer(), recording);
    EXPECT_EQ(Control->FileTransfer(), engine);
    Control->UseFileTransferCalls(nullptr);
    EXPECT_EQ(Control->getFileTransfer(), engine);
}

TEST_F(DesktopControl, WhatOutlivesTheComponentSkipsItsCalls) {
    auto engine = std::make_shared<TZRTCFileTransfer>(false);
    Control->SetFileTransfer(engine);
    const std::weak_ptr<IDesktopControl> worker = Control;
    ASSERT_NE(worker.lock(), nullptr);

    Control.reset();
    EXPECT_EQ(worker.lock(), nullptr);               // a worker finds nothing to call
    EXPECT_EQ(engine->GetDesktopControl(), nullptr);  // and so does an engine thread
}

TEST_F(DesktopControl, PeerEventWithoutHandlerInjectsNoClick) {
    Control->DoOnPeerEvent(QStringLiteral("444555666"), TPerrEvent::TPE_DropPath);
    EXPECT_TRUE(Injector->Clicks().empty());
}

TEST_F(DesktopControl, PeerEventClicksWhereThePointerIsThenRaisesTheEvent) {
    FakeMainWindowHandlers window;
    window.Install(*Control);
    size_t eventsAtClick = 99;
    Injector->SetOnClick([&] { eventsAtClick = window.Calls().size(); });
    Control->DoOnPeerEvent(QStringLiteral("444555666"), TPerrEvent::TPE_DropPath);
    const std::vector<FakeInputInjector::Click> clicks = Injector->Clicks();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].Button, TMouseButton::Left);
    EXPECT_EQ(clicks[0].X, -1);
    EXPECT_EQ(clicks[0].Y, -1);
    EXPECT_EQ(eventsAtClick, 0u);
    EXPECT_EQ(window.Lines(), QStringList{QStringLiteral("PeerEvent 444555666 2")});
}

TEST_F(DesktopControl, RaisersPassTheirArgumentsAndKeepAFailingHandlerIn) {
    LogEverything();
    FakeMainWindowHandlers window;
    window.Install(*Control);
    const auto client = MakeClient();
    Control->SetClientWebRTC(client);
    ASSERT_NE(AddPeer(*client, QStringLiteral("444555666")), nullptr);

    Control->DoOnReceiveCMDAppMessage(QStringLiteral("444555666"), QStringLiteral("CReboot"));
    Control->DoOnReceiveClipboard(QStringLiteral("444555666"), QStringLiteral("READ"));
    Control->DoOnReceiveClipboard(QStringLiteral("999999999"), QStringLiteral("READ"));  // no such peer
    EXPECT_EQ(window.Lines(), (QStringList{QStringLiteral("ReceiveCMDAppMessage 444555666 CReboot"),
                                           QStringLiteral("ReceiveClipboard 444555666 READ ")}));

    window.React(QStringLiteral("ReceiveCMDAppMessage"), [] { throw std::runtime_error("handler broke"); });
    EXPECT_NO_THROW(Control->DoOnReceiveCMDAppMessage(QStringLiteral("444555666"), QStringLiteral("CRebPC")));
    EXPECT_TRUE(LogText().contains(QStringLiteral("[DoOnReceiveCMDAppMessage] EX handler broke")));
}

TEST_F(DesktopControl, SetControlAliveReachesOnlyARegisteredController) {
    const IControlPCPtr control = TControlPC::Create({.id = QStringLiteral("444555666")});
    Control->GetControls().AddOrReplace(control);
    control->SetNotAlive();
    control->IncAttempt();
    Control->SetControlAlive(QStringLiteral("999999999"));
    EXPECT_FALSE(control->GetAlive());
    Control->SetControlAlive(QStringLiteral("444555666"));
    EXPECT_TRUE(control->GetAlive());
    EXPECT_EQ(control->GetAttempt(), 0);
}

TEST_F(DesktopControl, DropDetectorFollowsDesktopPathAndFillsLastClipPath) {
    Control->SetDesktopPath(QStringLiteral("/home/user/Desktop"));
    EXPECT_EQ(DropPaths->DesktopPath(), QStringLiteral("/home/user/Desktop"));
    ASSERT_TRUE(DropPaths->Find({QStringLiteral("/home/user/a.txt"), QStringLiteral("/home/user/b.txt")}));
    EXPECT_EQ(Control->LastClipPath(), QStringLiteral("/home/user/a.txt\r\n/home/user/b.txt\r\n"));
}

TEST_F(DesktopControl, ConnectAndDisconnect) {
    const IControlPCPtr control = TControlPC::Create({.id = QStringLiteral("444555666")});
    Control->GetControls().AddOrReplace(control);
    Control->Connect();
    EXPECT_TRUE(Control->Connected());
    Control->Disconnect();
    EXPECT_FALSE(Control->Connected());
    EXPECT_TRUE(control->GetDisconnected());
    Control->Connect();
    EXPECT_TRUE(Control->Connected());
}

}  // namespace
