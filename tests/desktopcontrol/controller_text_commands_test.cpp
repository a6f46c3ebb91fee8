// The words a host sends, as the controller's session component carries them out on the viewer it
// holds for that host: over two components paired in the fake library's relay mode, with a viewer
// that notes every call. Each row checks what the viewer was told, what went back to the host and
// what the program heard; hostile texts and a sender that is no host change nothing.

#include "desktopcontrol/controller_text_handlers.h"
#include "tests/support/fake_display_configuration.h"
#include "tests/support/fake_peer.h"
#include "tests/support/null_win_viewer.h"
#include "foundation/cursor_table.h"
#include "tests/support/poll_until.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/session_component_pair.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

QString Flag(bool Value) { return Value ? QStringLiteral("1") : QStringLiteral("0"); }

// A viewer that notes each call the handlers make, in order, and keeps the few values they read.
class NotingViewer final : public NullWinViewer {
private:
    template <class F>
    auto Locked(F&& f) const {
        std::lock_guard lock(Lock);
        return f();
    }
    void Note(const QString& line) { Locked([&] { Calls.append(line); }); }

    mutable std::mutex Lock;
    QStringList Calls;
    bool Changing = false;
    bool Changed = false;
    int32_t DesktopWidth = 0;
    int32_t DesktopHeight = 0;
    bool Shown = true;
    ViewerStatus Current = ViewerStatus::Connected;
    std::shared_ptr<TPeer> Peer;
    TScreenInfoIcon Cursor;

public:
    QStringList Taken() {
        std::lock_guard lock(Lock);
        return std::exchange(Calls, {});
    }
    void Start(bool changingScreen, bool desktopShown = true, ViewerStatus status = ViewerStatus::Connected) {
        std::lock_guard lock(Lock);
        Changing = changingScreen;
        Shown = desktopShown;
        Current = status;
        Calls.clear();
    }
    QString Account;
    THostPC Host;

    ViewerStatus Status() override { return Locked([&] { return Current; }); }
    void SetStatus(ViewerStatus Value) override {
        Note(QStringLiteral("Status %1").arg(int(Value)));
        Locked([&] { Current = Value; });
    }
    bool ISChanghingScreen() override { return Locked([&] { return Changing; }); }
    void SetChangingScreen(bool Value) override {
        Note(QStringLiteral("ChangingScreen ") + Flag(Value));
        Locked([&] { Changing = Value; });
    }
    void SetisRDPSession(bool Value) override { Note(QStringLiteral("RDPSession ") + Flag(Value)); }
    void SetActiveMonitor(int32_t Value) override { Note(QStringLiteral("ActiveMonitor %1").arg(Value)); }
    void ResetDesktop() override { Note(QStringLiteral("ResetDesktop")); }
    void ReceiveMonitorsInfo(int32_t Count, int32_t Active, int32_t Width, int32_t Height) override {
        Note(QStringLiteral("MonitorsInfo %1 %2 %3 %4").arg(Count).arg(Active).arg(Width).arg(Height));
    }
    void SetHostResolution(int32_t Width, int32_t Height) override {
        Note(QStringLiteral("Resolution %1x%2").arg(Width).arg(Height));
    }
    void SetScreenResolutions(const std::vector<TZRTCScreenResolution>& Modes) override {
        QStringList items;
        for (const auto& mode : Modes)
            items.append(mode.id + QLatin1Char('=') + mode.Name);
        Note(QStringLiteral("Modes ") + items.join(QLatin1Char(' ')));
    }
    void ChangeMonitorResolution(int32_t Width, int32_t Height) override {
        Note(QStringLiteral("ChangeResolution %1x%2").arg(Width).arg(Height));
    }
    bool isRDPGUI() const override { return Locked([&] { return Shown; }); }
    void SetisRDPGUI(bool Value) override {
        Note(QStringLiteral("RDPGUI ") + Flag(Value));
        Locked([&] { Shown = Value; });
    }
    void SetLastContact(const QDateTime&) override { Note(QStringLiteral("LastContact")); }
    void SetPeer(std::shared_ptr<TPeer> Value) override {
        Note(QStringLiteral("Peer ") + (Value ? Value->GetIdPeer() : QStringLiteral("null")));
        Locked([&] { Peer = std::move(Value); });
    }
    std::shared_ptr<TPeer> GetPeer() override { return Locked([&] { return Peer; }); }
    void SetOnlyViewing(bool Value) override { Note(QStringLiteral("OnlyViewing ") + Flag(Value)); }
    void SetFileSharing(bool Value) override { Note(QStringLiteral("FileSharing ") + Flag(Value)); }
    void SetPrivateMode(bool Value) override { Note(QStringLiteral("PrivateMode ") + Flag(Value)); }
    void SetAltKeyboard(bool Value) override { Note(QStringLiteral("AltKeyboard ") + Flag(Value)); }
    void SetCapsLockActive(bool Value) override { Note(QStringLiteral("CapsLock ") + Flag(Value)); }
    void SetAlpahScreenCursor(bool Value) override { Note(QStringLiteral("Alpha ") + Flag(Value)); }
    TScreenInfoIcon ScreeCursroInfo() override { return Locked([&] { return Cursor; }); }
    void SetScreeCursroInfo(const TScreenInfoIcon& Value) override {
        Note(QStringLiteral("Cursor %1 %2,%3 changed %4")
                 .arg(Value.Name)
                 .arg(Value.Position.x())
                 .arg(Value.Position.y())
                 .arg(Flag(Value.IconChanged)));
        Locked([&] { Cursor = Value; });
    }
    void DisconnectedByTheHost(TReasonsToDisconnect Reason) override {
        Note(QStringLiteral("Disconnected %1").arg(int(Reason)));
        // As the viewer does for the words whose confirmation the handler logs.
        static const ViewerStatus kStatuses[] = {
            ViewerStatus::DisconnectedToUpdate,        ViewerStatus::DisconnectedToRestart,
            ViewerStatus::DisconnectedByHost,          ViewerStatus::DisconnectedToInstallService,
            ViewerStatus::DisconnectedToChangeDisplaySettings, ViewerStatus::DisconnectedToRestartSystem};
        Locked([&] { Current = kStatuses[int(Reason)]; });
    }
    void RemovedFile(const QString& Name) override { Note(QStringLiteral("RemovedFile ") + Name); }
    void RemovedFiles(const QStringList& Names) override {
        Note(QStringLiteral("RemovedFiles %1 [").arg(Names.size()) + Names.join(QLatin1Char(',')) + QLatin1Char(']'));
    }
    void AddDirectoryToFileBrowser(const QString& Folder) override { Note(QStringLiteral("Dir ") + Folder); }
    void SendPathToForm(const QString& Path) override { Note(QStringLiteral("Path ") + Path); }
    void PrivateModeEvent(bool Active) override { Note(QStringLiteral("PrivateModeEvent ") + Flag(Active)); }
    void ChangeVideoQuality(TZRTCVideoQualty Quality) override { Note(QStringLiteral("Quality %1").arg(int(Quality))); }
    QString AccountId() override { return Account; }
    void SetHostOffBook() override { Note(QStringLiteral("OffBook")); }
    void SetHostMonitorCount(int32_t Count) override { Note(QStringLiteral("MonitorCount %1").arg(Count)); }
    THostPC GetHostPC() override { return Host; }
    // The frame path.
    std::atomic<bool> Active{true};
    bool IsActive() override { return Active; }
    void FrameArrived() override { Note(QStringLiteral("FrameArrived")); }
    void RequestInfoMonitor() override { Note(QStringLiteral("RequestInfoMonitor")); }
    int32_t DesktopHostWidth() override { return Locked([&] { return DesktopWidth; }); }
    int32_t DesktopHostHeight() override { return Locked([&] { return DesktopHeight; }); }
    bool SetDesktop(int32_t Width, int32_t Height) override {
        Note(QStringLiteral("SetDesktop %1x%2").arg(Width).arg(Height));
        Locked([&] { DesktopWidth = Width, DesktopHeight = Height; });
        return true;
    }
    void SetFrame(const TFrameBuffer& Frame) override {
        const TFrameCopy copy = Frame.Copy();
        Note(QStringLiteral("Frame %1x%2").arg(copy.Width).arg(copy.Height));
    }
    bool MonitorChanged() override { return Locked([&] { return Changed; }); }
    void SetMonitorChanged(bool Value) override {
        Note(QStringLiteral("MonitorChanged ") + Flag(Value));
        Locked([&] { Changed = Value; });
    }
    void SetChangedMonitor() { Locked([&] { Changed = true; }); }

};

class ControllerTextCommands : public SessionComponentPair {
protected:
    void SetUp() override {
        SessionComponentPair::SetUp();
        if (HasFatalFailure())
            return;
        Controller.Control->EditEvents([this](TZRTCDesktopControlEvents& events) {
            events.on<control_event::OnReceiveRigths>([this](const control_event::OnReceiveRigths& E) {
                Heard(QStringLiteral("rights ") + E.Sender->GetIdPeer() + QLatin1Char(' ') + Flag(E.AllowControl) +
                      Flag(E.AllowFileSharing));
            });
        });
        UT_LoadOEMCursorList2();  // the names at least, theme or none
        Rtc->StopRelay();  // what goes back to the host is read from the journal
    }
    void Deliver(const QString& text, std::shared_ptr<IPeer> sender = nullptr) {
        if (!sender)
            sender = Controller.Peer;
        std::thread([&] { Controller.Control->ClientWebRTCReceiveData(sender, text); }).join();
    }
    void Heard(const QString& line) {
        std::lock_guard lock(HeardLock);
        HeardLines.append(line);
    }
    QStringList TakeHeard() {
        std::lock_guard lock(HeardLock);
        return std::exchange(HeardLines, {});
    }
    // The texts the controller sent on its peer's main channel since the last call.
    QStringList TakeSent() {
        QStringList texts;
        const auto sent = Rtc->SentMessages();
        for (size_t i = SentSeen; i < sent.size(); ++i)
            if (!sent[i].AsBytes && sent[i].Data.rfind('0', 0) == 0)
                texts.append(QString::fromStdString(sent[i].Data.substr(1)));
        SentSeen = sent.size();
        return texts;
    }
    QString ControllerLog() { return LogText(Controller); }
    std::shared_ptr<NotingViewer> Register() {
        auto viewer = std::make_shared<NotingViewer>();
        EXPECT_TRUE(Controller.Control->AddDViewer(QString::fromLatin1(kHostId), viewer));
        return viewer;
    }

    std::mutex HeardLock;
    QStringList HeardLines;
    size_t SentSeen = 0;
};

TEST_F(ControllerTextCommands, EachWordTellsTheViewerWhatTheTableSays) {
    const auto viewer = Register();
    const QString host = QString::fromLatin1(kHostId);
    const struct {
        const char* name;
        QString text;
        bool changingScreen;  // the viewer's state before the word
        bool desktopShown;
        QStringList calls;
        QStringList heard = {};
        QStringList sent = {};
    } rows[] = {
        {"the monitor switched", "|CHMon|", false, true, {"ChangingScreen 1", "Status 14", "ResetDesktop", "RequestInfoMonitor"}},
        {"the screen while changing it",
         "|Info|Screen|1920|1080|0|1|2|",
         true,
         true,
         {"RDPSession 1", "ActiveMonitor 1", "MonitorsInfo 2 1 1920 1080", "ChangingScreen 0", "MonitorChanged 1"}},
        {"the screen without monitors", "|Info|Screen|1920|1080|1|0|0|", false, true, {"RDPSession 0", "ActiveMonitor 0"}},
        {"a screen of numbers that are none",
         "|Info|Screen|wide|high|x|y|",
         false,
         true,
         {"RDPSession 0", "ActiveMonitor 0"}},
        {"another info word", "|Info|Other|1|2|", false, true, {}},
        {"two modes", "|MonRes|0:1920x1080<1:1280x720<|", false, true, {"Modes 0=1920x1080 1=1280x720"}},
        {"no valid mode", "|MonRes|x|", false, true, {}},
        {"only the good of a mixed list", "|MonRes|a:b:c<2:<3:800x600|", false, true, {"Modes 3=800x600"}},
        {"the monitors updated with modes",
         "|MonCHA|2|1|0:1920x1080<|",
         false,
         true,
         {"MonitorCount 2", "ActiveMonitor 1", "MonitorsInfo 2 1 0 0", "Modes 0=1920x1080"}},
        {"the monitors updated, no count", "|MonCHA|x|1|", false, true, {}},
        {"a resolution changed", "|ICHMonRes|1280|720", false, true, {"ChangeResolution 1280x720"}},
        {"a resolution of zero", "|ICHMonRes|0|720|", false, true, {}},
        {"the rights with privacy",
         "|CORIGHTS|1|0|0|",
         false,
         true,
         {"OnlyViewing 1", "FileSharing 0", "PrivateMode 0"},
         {"rights " + host + " 00"}},
        {"the rights of an older host",
         "|CORIGHTS|0|1|",
         false,
         true,
         {"OnlyViewing 0", "FileSharing 1"},
         {"rights " + host + " 11"}},
        {"the desktop hidden", "|NoGUI|NoExp|", false, true, {"RDPGUI 0"}},
        {"the desktop hidden again", "|NoGUI|", false, false, {}},
        {"the desktop shown", "|GUI|Exp|", false, false, {"RDPGUI 1"}},
        {"the pointer in full",
         "|Mouse|Position|10|20|OCR_HAND|GUI|0|1|1|1|",
         false,
         false,
         {"Alpha 1", "Cursor OCR_HAND 10,20 changed 1", "RDPGUI 1", "AltKeyboard 0", "CapsLock 1"}},
        {"the same pointer, desktop hidden, while the screen changes",
         "|Mouse|Position|11|21|OCR_HAND|NoGUI|",
         true,
         true,
         {"Cursor OCR_HAND 11,21 changed 1"}},
        {"a custom pointer keeps its record", "|Mouse|Position|5|6|CUSTOM", false, true, {"Cursor OCR_HAND 5,6 changed 1"}},
        {"an unknown pointer is the arrow", "|Mouse|Position|x|y|NOPE", false, true, {"Cursor OCR_NORMAL 0,0 changed 1"}},
        {"another mouse word", "|Mouse|Move|1|2|", false, true, {}},
        {"a file deleted", "|FDeleted|/a/b|", false, true, {"RemovedFile /a/b"}},
        {"files deleted, empty parts kept, eight at most",
         "|FsDeleted|a<<b<c<d<e<f<g<h<i|",
         false,
         true,
         {"RemovedFiles 8 [a,,b,c,d,e,f,g]"}},
        {"a list ending with its separator (which ends each name)", "|FsDeleted|a<b<|", false, true,
         {"RemovedFiles 2 [a,b]"}},
        {"a folder made", "|DCreated|/a/c|", false, true, {"Dir /a/c"}},
        {"a drop path", "|DropPath|/tmp/drop|", false, true, {"Path /tmp/drop"}},
        {"a quality", "|CHQUALITY|VQ_Lower|", false, true, {"Quality 2"}},
        {"no quality", "|CHQUALITY|VQ_Other|", false, true, {}},
        {"not even the none quality", "|CHQUALITY|VQ_NONE|", false, true, {}},
        {"privacy on", "|PRVMode|1|", false, true, {"PrivateModeEvent 1"}},
        {"privacy of no value", "|PRVMode|2|", false, true, {}},
        {"another account's entry", "|CREMAB|acc2|", false, true, {}},
        {"this account's entry", "|CREMAB|acc1|", false, true, {"OffBook"}},
        {"the liveness probe", "|ARUAL|", false, true, {}, {}, {"|IAMAL|"}},
        {"a heartbeat, desktop hidden",
         "|HeartBeat|NoGUI|",
         false,
         true,
         {"Peer " + host, "RDPGUI 0", "LastContact"},
         {},
         {"|ImAlive|"}},
    };
    viewer->Account = QStringLiteral("acc1");
    TakeSent();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        viewer->Start(row.changingScreen, row.desktopShown);
        Deliver(row.text);
        EXPECT_EQ(viewer->Taken(), row.calls);
        EXPECT_EQ(TakeHeard(), row.heard);
        EXPECT_EQ(TakeSent(), row.sent);
    }
    const QString log = ControllerLog();
    EXPECT_TRUE(log.contains(QStringLiteral("[ClientWebRTCReceiveData]:LSCRSett void ")));
    EXPECT_TRUE(log.contains(QStringLiteral("[ClientWebRTCReceiveData]: detMonREs l 3")));
    EXPECT_TRUE(log.contains(QStringLiteral("[ClientWebRTCReceiveData]: GC_CHeartBeat  NoGUI")));
}

TEST_F(ControllerTextCommands, TheScreenAnswerHoldsTheMonitorChangeForAMoment) {
    const auto viewer = Register();
    viewer->Start(true);
    const auto started = std::chrono::steady_clock::now();
    Deliver(QStringLiteral("|Info|Screen|1920|1080|0|1|2|"));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(150));
    EXPECT_EQ(viewer->Taken().mid(3), (QStringList{"ChangingScreen 0", "MonitorChanged 1"}));
}

TEST_F(ControllerTextCommands, AMacHostReportsItsOwnSize) {
    const auto viewer = Register();
    viewer->Host._device = QStringLiteral("MAC");
    viewer->Start(false);
    Deliver(QStringLiteral("|Info|Screen|2880|1800|1|0|1|"));
    EXPECT_EQ(viewer->Taken(), (QStringList{"RDPSession 0", "ActiveMonitor 0", "MonitorsInfo 1 0 2880 1800",
                                            "Resolution 2880x1800"}));
}

TEST_F(ControllerTextCommands, TheCloseWordsCarryTheirReasonsAndLines) {
    const auto viewer = Register();
    const struct {
        const char* word;
        int reason;
        const char* confirmation;  // null: none
    } rows[] = {
        {"CClose", 2, "DView set DisconnectedByTheHost"},
        {"CCloseTU", 0, "DView set DisconnectedToUpdate"},
        {"CCloseTR", 1, nullptr},
        {"CCloseIS", 3, "DView set DisconnectedToInstallService"},
        {"CCloseDS", 4, "DView set Disconnected To change display settings"},
        {"CCloseRS", 5, "DView set Disconnected to restart system"},
        {"CCloseCI", 2, nullptr},
    };
    int confirmations = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        viewer->Start(false);
        Deliver(QLatin1Char('|') + QLatin1String(row.word) + QLatin1Char('|'));
        EXPECT_EQ(viewer->Taken(), QStringList{QStringLiteral("Disconnected %1").arg(row.reason)});
        if (row.confirmation) {
            ++confirmations;
            EXPECT_TRUE(ControllerLog().contains(QStringLiteral("[ClientWebRTCReceiveData]: ") +
                                                 QLatin1String(row.confirmation)));
        }
    }
    EXPECT_EQ(viewer->Status(), ViewerStatus::DisconnectedByHost);
    // "CCloseCI" leaves the status as "CClose" does, but without its confirmation line.
    EXPECT_EQ(ControllerLog().count(QStringLiteral("DView set DisconnectedByTheHost")), 1);
    EXPECT_EQ(confirmations, 5);
}

TEST_F(ControllerTextCommands, WithoutAViewerOnlyTheProbeIsAnswered) {
    TakeSent();
    const QString host = QString::fromLatin1(kHostId);
    for (const char* text : {"|CHMon|", "|Info|Screen|1|2|0|1|2|", "|MonRes|0:1x1<|", "|MonCHA|2|1|", "|ICHMonRes|1|1|",
                             "|HeartBeat|GUI|", "|CORIGHTS|1|1|1|", "|GUI|", "|CClose|", "|Mouse|Position|1|2|OCR_HAND|",
                             "|FDeleted|a|", "|FsDeleted|a<b|", "|DCreated|a|", "|DropPath|a|", "|CHQUALITY|VQ_Poor|",
                             "|PRVMode|1|", "|CREMAB|a|"})
        Deliver(QString::fromLatin1(text));
    EXPECT_EQ(TakeSent(), QStringList{});
    const TPeerInfo info = Controller.Peer->Info();
    EXPECT_FALSE(info.OnlyWieving);
    Deliver(QStringLiteral("|ARUAL|"));
    EXPECT_EQ(TakeSent(), QStringList{QStringLiteral("|IAMAL|")});
    const QString log = ControllerLog();
    EXPECT_TRUE(log.contains(QStringLiteral("[ClientWebRTCReceiveData]:DView null ") + host));
    EXPECT_TRUE(log.contains(QStringLiteral("[ClientWebRTCReceiveData]:GC_RIGHTS DView not found ")));
    EXPECT_TRUE(log.contains(QStringLiteral("[ClientWebRTCReceiveData]: DView not found ") + host));
}

TEST_F(ControllerTextCommands, TheRightsReachTheSendingPeer) {
    Register();
    Deliver(QStringLiteral("|CORIGHTS|1|0|1|"));
    TPeerInfo info = Controller.Peer->Info();
    EXPECT_TRUE(info.OnlyWieving);
    EXPECT_FALSE(info.ShareFiles);
    EXPECT_TRUE(info.PrivateMode);
    Deliver(QStringLiteral("|CORIGHTS|0|1|"));
    info = Controller.Peer->Info();
    EXPECT_FALSE(info.OnlyWieving);
    EXPECT_TRUE(info.ShareFiles);
    EXPECT_TRUE(info.PrivateMode);  // two rights only: privacy stays
}

// A host's word from a peer that is no host of this program, and hostile texts, change nothing.
TEST_F(ControllerTextCommands, HostileTextsAndControllersChangeNothing) {
    const auto viewer = Register();
    viewer->Start(false);
    // A controller of this computer that carries the watched host's id.
    auto impostor = std::make_shared<FakePeer>(QString::fromLatin1(kHostId));
    impostor->UpdateInfo([](TPeerInfo& info) { info.PeerType = TPType_Control; });
    for (const char* text : {"|CClose|", "|CHMon|", "|CORIGHTS|1|1|1|", "|Mouse|Position|1|2|OCR_HAND|NoGUI|1|1|1|1|"})
        Deliver(QString::fromLatin1(text), impostor);
    EXPECT_EQ(viewer->Taken(), QStringList{});
    for (const QString& text :
         {QStringLiteral("|Info|Screen|"), QStringLiteral("|Info|Screen|99999999999999|-5|"), QStringLiteral("|MonRes|"),
          QStringLiteral("|MonRes|") + QString(200000, QLatin1Char('<')) + QStringLiteral("|"),
          QStringLiteral("|MonRes|") + QStringLiteral("1:a<").repeated(5000) + QStringLiteral("|"),
          QStringLiteral("|ICHMonRes|-1|-1|"), QStringLiteral("|Mouse|"), QStringLiteral("|Mouse|Position|"),
          QStringLiteral("|CClose"), QStringLiteral("|CCloseXX|"), QStringLiteral("|FsDeleted|") + QString(100000, QLatin1Char('<'))})
        Deliver(text);
    const QStringList calls = viewer->Taken();
    // The long mode list is cut at its bound; nothing else reaches the viewer but what the empty
    // fields read as.
    ASSERT_TRUE(std::any_of(calls.begin(), calls.end(), [](const QString& c) { return c.startsWith("Modes "); }));
    for (const QString& call : calls)
        if (call.startsWith(QStringLiteral("Modes ")))
            EXPECT_EQ(call.count(QLatin1Char('=')), 512);
    EXPECT_TRUE(calls.contains(QStringLiteral("RemovedFiles 8 [,,,,,,,]")));
}

}  // namespace

namespace {

TEST_F(ControllerTextCommands, TheAppliersTellTheViewerOfThatHostOnly) {
    const auto viewer = Register();
    viewer->Start(false, false);
    const QString host = QString::fromLatin1(kHostId);
    Controller.Control->SetCursorView(host, {.CType = QStringLiteral("OCR_IBEAM"),
                                             .Position = QPoint(3, 4),
                                             .IsGUIActive = true,
                                             .AltKeyboard = true,
                                             .CapsLockActive = false});
    Controller.Control->SetGUIState(host, true);  // already so
    Controller.Control->SetGUIState(host, false);
    Controller.Control->SetScreenResolutions(host, {{QStringLiteral("0"), QStringLiteral("800x600")}});
    Controller.Control->ViewerOnChangeMonitorResolution(host, 1024, 768);
    for (const QString& other : {QStringLiteral("999"), QString()}) {
        Controller.Control->SetCursorView(other, {.CType = QStringLiteral("OCR_HAND")});
        Controller.Control->SetGUIState(other, true);
        Controller.Control->SetScreenResolutions(other, {});
        Controller.Control->ViewerOnChangeMonitorResolution(other, 1, 1);
    }
    EXPECT_EQ(viewer->Taken(), (QStringList{"RDPGUI 1", "AltKeyboard 1", "CapsLock 0", "Cursor OCR_IBEAM 3,4 changed 1",
                                            "RDPGUI 0", "Modes 0=800x600", "ChangeResolution 1024x768"}));
}

}  // namespace

namespace {

TEST_F(ControllerTextCommands, AHostsFramesFitTheViewerAndEndAMonitorChange) {
    const auto viewer = Register();
    const rtc_handle track = Rtc->VideoTrackOfStream(Rtc->DeliverRemoteStream(Controller.Peer->GetPc()));
    const auto deliver = [&](int32_t width, int32_t height) {
        const std::vector<uint8_t> pixels(size_t(std::max(width, 1)) * std::max(height, 1) * 4, 0x40);
        std::thread([&] { Rtc->DeliverFrame(track, pixels.data(), width, height); }).join();
        return viewer->Taken();
    };
    viewer->Start(false);
    // The first frame also gives the viewer its peer.
    EXPECT_EQ(deliver(64, 48), (QStringList{"FrameArrived", "Peer 111222333", "LastContact", "SetDesktop 64x48",
                                            "ChangeResolution 64x48", "Frame 64x48"}));
    EXPECT_EQ(deliver(0, 48), QStringList{"FrameArrived"});
    EXPECT_EQ(deliver(64, 48), (QStringList{"FrameArrived", "LastContact", "Frame 64x48"}));
    viewer->SetChangedMonitor();
    viewer->Start(false, true, ViewerStatus::ChangingScreen);
    viewer->SetChangedMonitor();
    EXPECT_EQ(deliver(32, 24), (QStringList{"FrameArrived", "LastContact", "SetDesktop 32x24", "ChangeResolution 32x24",
                                            "Frame 32x24", "Status 2", "MonitorChanged 0"}));
    viewer->Active = false;
    EXPECT_EQ(deliver(32, 24), QStringList{});
    viewer->Active = true;
    viewer->Start(false, true, ViewerStatus::DisconnectedToUpdate);
    EXPECT_EQ(deliver(32, 24), QStringList{});
}

}  // namespace

namespace {

// Both sides real: the controller's requests travel to the host's component, whose answers reach
// the controller's viewer.
class ControllerAndHost : public ControllerTextCommands {
protected:
    void SetUp() override {
        Displays->SetMonitors({FakeDisplayConfiguration::Monitor(0, 0, 1920, 1080),
                               FakeDisplayConfiguration::Monitor(1920, 0, 1280, 1024)});
        HostServices.Displays = Displays;
        ControllerTextCommands::SetUp();
        if (!HasFatalFailure())
            Rtc->Relay(Host.Peer->GetPc(), Controller.Peer->GetPc());
    }
    bool ViewerHears(NotingViewer& viewer, const QString& call) { return ViewerHears(viewer, QStringList{call}); }
    bool ViewerHears(NotingViewer& viewer, const QStringList& calls) {
        QStringList seen;
        return PollUntil(
            [&] {
                seen += viewer.Taken();
                return std::all_of(calls.begin(), calls.end(), [&](const QString& call) { return seen.contains(call); });
            },
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }, std::chrono::seconds(10));
    }
    const std::shared_ptr<FakeDisplayConfiguration> Displays = std::make_shared<FakeDisplayConfiguration>();
};

TEST_F(ControllerAndHost, TheScreenRequestIsAnsweredWithTheStreamedMonitorAndEndsAMonitorChange) {
    const auto viewer = Register();
    viewer->Start(false);
    viewer->SetChangingScreen(true);
    Host.Peer->UpdateInfo([](TPeerInfo& info) { info.ConnectionStatus = pcCONNECTED; });
    ASSERT_TRUE(Controller.Peer->SendDataToPeer(QStringLiteral("|Req|Screen|")));
    EXPECT_TRUE(ViewerHears(*viewer, QStringList{"MonitorsInfo 2 0 1920 1080", "MonitorChanged 1"}));
}

TEST_F(ControllerAndHost, TheHostsAnswersReachTheViewer) {
    const auto viewer = Register();
    viewer->Start(false);
    Host.Peer->UpdateInfo([](TPeerInfo& info) {
        info.ConnectionStatus = pcCONNECTED;
        info.OnlyWieving = true;
        info.ShareFiles = false;
    });
    ASSERT_TRUE(Controller.Peer->SendDataToPeer(QStringLiteral("|RERIGHTS|")));
    EXPECT_TRUE(ViewerHears(*viewer, QStringLiteral("OnlyViewing 1")));
    ASSERT_TRUE(Host.Peer->SendDataToPeer(QStringLiteral("|Mouse|Position|7|8|OCR_HAND|GUI|0|0|0|0|")));
    EXPECT_TRUE(ViewerHears(*viewer, QStringLiteral("Cursor OCR_HAND 7,8 changed 1")));
    ASSERT_TRUE(Host.Peer->SendDataToPeer(QStringLiteral("|CClose|")));
    EXPECT_TRUE(ViewerHears(*viewer, QStringLiteral("Disconnected 2")));
}

}  // namespace
