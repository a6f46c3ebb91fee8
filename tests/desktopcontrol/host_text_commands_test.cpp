// A controller's text commands as its host carries them out: through the session component over a
// real client on the fake library, with monitors the test sets, a clipboard in memory and a temp
// folder for the file manager. Each case checks what went back to the controllers, what the
// program was told (the contact event among it) and what changed on the host.

#include "desktopcontrol/local_input_blocker.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/main_thread_call.h"
#include "foundation/string_utils.h"
#include "foundation/wire_path.h"
#include "platform/clipboard.h"
#include "tests/support/desktop_control_fixture.h"
#include "tests/support/fake_clipboard.h"
#include "tests/support/fake_display_configuration.h"
#include "tests/support/recording_local_input_lock.h"
#include "tests/support/scoped_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <mutex>
#include <thread>

namespace {

using Fake = FakeDisplayConfiguration;

class HostTextCommands : public DesktopControlFixture {
protected:
    void SetUp() override {
        DesktopControlFixture::SetUp();
        ASSERT_TRUE(Folder.isValid());
        RunOnMainThreadAndWait([] {});
        LocalInputBlocker::SetPlatform(&InputLock);
        ProgramClipboard::install(Clipboard);
        Control = TZRTCDesktopControl::Create({.InputInjector = Injector,
                                               .DropPathSource = DropPaths,
                                               .Displays = Displays,
                                               .RemoteSession = [] { return true; }});
        Displays->SetMonitors({Fake::Monitor(0, 0, 1920, 1080,
                                             {{{1920, 1080}, 60}, {{1680, 1050}, 60}, {{1440, 900}, 60}, {{1280, 720}, 60}}),
                               Fake::Monitor(1920, 0, 1280, 1024, {{{1280, 1024}, 75}, {{1024, 768}, 60}})});
        Client = MakeClient();
        Control->SetClientWebRTC(Client);
        LogEverything();
        Control->EditEvents([this](TZRTCDesktopControlEvents& events) {
            events.on<control_event::OnPeerEvent>(
                [this](const control_event::OnPeerEvent& E) { Note(QStringLiteral("contact ") + E.id); });
            events.on<control_event::OnActiveMonitorChange>([this](const control_event::OnActiveMonitorChange& E) {
                Note(QStringLiteral("monitor %1 after %2 texts").arg(E.ActiveMonitor).arg(SentTexts().size()));
            });
            events.on<control_event::OnReceiveCMDAppMessage>([this](const control_event::OnReceiveCMDAppMessage& E) {
                Note(QStringLiteral("program ") + E.idPeer + QLatin1Char(' ') + E.Msg);
            });
            events.on<control_event::OnStartStreaming>([this](const control_event::OnStartStreaming& E) {
                Note(QStringLiteral("streaming %1").arg(E.ActiveMonitor));
            });
            events.on<control_event::OnStopStreaming>([this](const control_event::OnStopStreaming& E) {
                Note(QStringLiteral("stopped %1").arg(E.ActiveMonitor));
            });
            events.on<control_event::OnReceiveClipboard>([this](const control_event::OnReceiveClipboard& E) {
                Note(QStringLiteral("clipboard ") + E.Sender->GetIdPeer() + QLatin1Char(' ') + E.ClipbrdFormat);
            });
        });
    }
    void TearDown() override {
        EndComponent(Client);
        ProgramClipboard::install(nullptr);
        LocalInputBlocker::SetPlatform(nullptr);
        DesktopControlFixture::TearDown();
    }

    // A controller admitted with every right, streaming monitor 0.
    std::shared_ptr<IPeer> Admit(const QString& id, int32_t version = 40800001) {
        TPeerValues values;
        values.Device = QStringLiteral("PC");
        values.FullRemoteVersion = version;
        const std::shared_ptr<IPeer> peer = Control->AddPeer(id, Client->FindEndPoint(), true, 0, values, false);
        EXPECT_NE(peer, nullptr);
        if (peer)
            peer->UpdateInfo([&](TPeerInfo& info) {
                info.FullversionRemote = version;
                info.ConnectionStatus = pcCONNECTED;
                info.ShareFiles = true;
                info.ShareClipboard = true;
                info.PrivateMode = true;
                info.OnlyWieving = false;
            });
        return peer;
    }
    // The client delivers on its own threads; the main thread keeps running meanwhile (the
    // clipboard is read there).
    void Deliver(const std::shared_ptr<IPeer>& peer, const QString& text) {
        std::atomic<bool> done{false};
        std::thread delivery([&] {
            Control->ClientWebRTCReceiveData(peer, text);
            done = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
        delivery.join();
    }
    void Forget() {
        Rtc()->ClearJournal();
        std::lock_guard lock(NotesLock);
        Notes.clear();
    }
    void Note(const QString& line) {
        std::lock_guard lock(NotesLock);
        Notes.append(line);
    }
    QStringList Noted() {
        std::lock_guard lock(NotesLock);
        return Notes;
    }
    // The messages sent on the channels of one peer, tag included, without the cursor feed's.
    static QList<QByteArray> SentTo(const QString& id) {
        QList<QByteArray> sent;
        const std::string suffix = id.toStdString();
        for (const FakeRtcSent& message : Rtc()->SentMessages()) {
            if (message.Data.rfind("0|Mouse|", 0) == 0 || message.Data.rfind('6', 0) == 0)
                continue;
            const std::string label = Rtc()->Channel(message.Channel).Label;
            if (label.size() >= suffix.size() && label.compare(label.size() - suffix.size(), suffix.size(), suffix) == 0)
                sent.append(QByteArray::fromStdString(message.Data));
        }
        return sent;
    }
    QString Wire(const QString& name) const { return LocalPathToWire(Folder.path() + QLatin1Char('/') + name); }
    QString Local(const QString& name) const { return Folder.path() + QLatin1Char('/') + name; }
    static bool MakeFile(const QString& path, const QByteArray& content = "x") {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }

    ScopedEnvironment NoDisplay{"DISPLAY", std::string(":987")};
    RecordingLocalInputLock InputLock;
    std::shared_ptr<FakeClipboard> Clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<Fake> Displays = std::make_shared<Fake>();
    std::shared_ptr<TWebRtcClientVcl> Client;
    QTemporaryDir Folder;
    std::mutex NotesLock;
    QStringList Notes;
};

const QString C1 = QStringLiteral("c1");
const QString C2 = QStringLiteral("c2");
const QString C3 = QStringLiteral("c3");

// The words whose effect shows in what the controllers get and what the program is told, in one
// table; each row starts from what the rows before it left.
TEST_F(HostTextCommands, EachWordAnswersAndTellsTheProgramAsTheTableSays) {
    const auto c1 = Admit(C1);
    const auto c2 = Admit(C2);
    Control->LoadMonitorsInfo();
    const QString modes1 = QStringLiteral("|MonRes|0:1280x1024<1:1024x768<|");
    const struct {
        const char* name;
        std::function<void()> before;
        QString text;
        QStringList sent;   // by either controller, in order
        QStringList noted;  // events, in order
    } rows[] = {
        {"a text without a bar", {}, QStringLiteral("hello"), {}, {"contact c1"}},
        {"the liveness answer: the contact it proves", {}, QStringLiteral("|IAMAL|"), {}, {"contact c1"}},
        {"an empty word", {}, QStringLiteral("||"), {}, {"contact c1"}},
        {"a word compared with case", {}, QStringLiteral("|imalive|"), {}, {"contact c1"}},
        {"the streamed monitor again", {}, QStringLiteral("|ChangeActiveMonitor|0|"), {}, {}},
        {"a monitor that is no number", {}, QStringLiteral("|ChangeActiveMonitor|x|"), {}, {}},
        {"the screen, inside a remote session, streaming the first monitor",
         {},
         QStringLiteral("|Req|Screen|"),
         {"|Info|Screen|1920|1080|0|0|2|"},
         {}},
        {"a negative monitor", {}, QStringLiteral("|ChangeActiveMonitor|-3|"), {}, {}},
        {"the other monitor, both controllers told with its modes",
         {},
         QStringLiteral("|ChangeActiveMonitor|1|"),
         {"|CHMon|", modes1, "|CHMon|", modes1},
         {"monitor 1 after 4 texts"}},
        {"now streaming it", {}, QStringLiteral("|ChangeActiveMonitor|1|"), {}, {}},
        {"the screen of the other monitor",
         {},
         QStringLiteral("|Req|Screen|"),
         {"|Info|Screen|1280|1024|0|1|2|"},
         {}},
        {"another request word", {}, QStringLiteral("|Req|Other|"), {}, {}},
        {"the modes, allowed", {}, QStringLiteral("|RMonRes|"), {modes1}, {"contact c1"}},
        {"the modes, not allowed",
         [&] { Control->SetAllowChangeResolution(false); },
         QStringLiteral("|RMonRes|"),
         {},
         {"contact c1"}},
        {"the host's information", {}, QStringLiteral("|RHostInfo|"), {"|IHostInfo|"}, {}},
        // No X server answers: no remote session, the desktop counts as shown, no shell runs.
        {"the host's desktop state, sent once", {}, QStringLiteral("|QGUIS|"), {"|GUI|Exp|"}, {}},
        {"a frozen stream restarted on the streamed monitor",
         {},
         QStringLiteral("|UAreFreezed|"),
         {},
         {"stopped 1", "streaming 1"}},
        {"the monitors off", {}, QStringLiteral("|PowerOFFMon|"), {}, {"contact c1"}},
        {"the monitors on", {}, QStringLiteral("|PowerONMon|"), {}, {"contact c1"}},
        {"the rights", {}, QStringLiteral("|RERIGHTS|"), {"|CORIGHTS|0|1|1|"}, {"contact c1"}},
        {"alive",
         [&] {
             IControlPCPtr control;
             ASSERT_TRUE(Control->GetControls().TryGetControl(C1, control));
             control->SetNotAlive();
         },
         QStringLiteral("|ImAlive|"),
         {},
         {"contact c1"}},
        {"an invitation token without a closing bar",
         {},
         QStringLiteral("|Exec|CInvCon|tok-123"),
         {},
         {"program c1 CInvCon|tok-123"}},
        {"an update", {}, QStringLiteral("|Exec|CAutoUpdate|"), {}, {"program c1 CAutoUpdate"}},
        {"another request", {}, QStringLiteral("|Exec|Other|"), {}, {}},
        {"read the clipboard", {}, QStringLiteral("|RECBR|"), {}, {"clipboard c1 READ"}},
        {"special paste", {}, QStringLiteral("|ACSPEPASTE|"), {}, {"clipboard c1 ACSPEPASTE"}},
        {"the viewer's paste, reported as special paste",
         {},
         QStringLiteral("|DOSPEPASTE|"),
         {},
         {"clipboard c1 ACSPEPASTE"}},
        {"files of the clipboard", {}, QStringLiteral("|GetClipHDROP|"), {}, {}},
        {"the privacy state, private",
         [&] {
             Rtc()->BlackScreen = true;
             std::thread([&] { Control->ClientWebRTCRenderFrame(Client.get(), true, false, 0, {}, 8, 8); }).join();
             Forget();
         },
         QStringLiteral("|CRBlScr|2|"),
         {"|PRVMode|1|"},
         {"contact c1"}},
        {"a privacy choice of no meaning", {}, QStringLiteral("|CRBlScr|7|"), {}, {"contact c1"}},
        {"a host's word", {}, QStringLiteral("|CHMon|"), {}, {}},
        {"a host's word with contact", {}, QStringLiteral("|ARUAL|"), {}, {"contact c1"}},
        {"a print word", {}, QStringLiteral("|AFTP|"), {}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.before)
            row.before();
        Forget();
        Deliver(c1, row.text);
        EXPECT_EQ(SentTexts(), row.sent);
        EXPECT_EQ(Noted(), row.noted);
    }
    EXPECT_EQ(Control->GetActiveMonitor(), 1);
    EXPECT_EQ(Control->GetControls().Count(), 2);  // a restarted stream keeps its controllers
    IControlPCPtr control;
    ASSERT_TRUE(Control->GetControls().TryGetControl(C1, control));
    EXPECT_TRUE(control->GetAlive());
}

TEST_F(HostTextCommands, AControllerClosesItsOwnCallOnly) {
    const auto c1 = Admit(C1);
    Admit(C2);
    Deliver(c1, QStringLiteral("|Exec|CCall|"));
    EXPECT_TRUE(PumpUntil([&] { return !Control->GetControls().IsControl(C1); }));
    EXPECT_TRUE(Control->GetControls().IsControl(C2));
    EXPECT_FALSE(Noted().contains(QStringLiteral("contact c1")));
}

TEST_F(HostTextCommands, ADisplayModeIsAppliedToTheStreamedMonitorWhateverTheNumberSent) {
    const auto c1 = Admit(C1);
    Control->LoadMonitorsInfo();
    Deliver(c1, QStringLiteral("|ChangeActiveMonitor|1|"));
    Control->SetAllowChangeResolution(false);
    Deliver(c1, QStringLiteral("|CHSRes|1|1024x768|0|"));
    const auto applied = Displays->AppliedModes();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].monitor, 1);
    EXPECT_EQ(QSize(applied[0].mode.width, applied[0].mode.height), QSize(1024, 768));

    // Nothing without a mode or a monitor number; a mode that is no number fails once, loudly.
    for (const char* text : {"|CHSRes||x|0|", "|CHSRes|1|x||", "|CHSRes|1|x|-1|", "|CHSRes|1|x|y|"})
        Deliver(c1, QString::fromLatin1(text));
    EXPECT_EQ(Displays->AppliedModes().size(), 1u);
    Forget();
    Deliver(c1, QStringLiteral("|CHSRes|abc|x|0|"));
    EXPECT_EQ(Noted(), QStringList{QStringLiteral("contact c1")});
    EXPECT_TRUE(LogShows(QStringLiteral("[ClientWebRTCReceiveData]: (|CHSRes| of 16 characters) EX: ")));
    EXPECT_EQ(LogText().count(QStringLiteral("[ClientWebRTCReceiveData]: (|CHSRes| of 16 characters) EX: ")), 1);
}

TEST_F(HostTextCommands, TheScreenOfAStreamedMonitorOutsideTheListFailsWithoutReadingOutside) {
    const auto c1 = Admit(C1);
    // The program streams a monitor the display does not have (the capture takes any number).
    Control->ChangeActiveMonitor(5, false);
    Forget();
    Deliver(c1, QStringLiteral("|Req|Screen|"));
    EXPECT_TRUE(SentTexts().isEmpty());
    EXPECT_EQ(Noted(), QStringList{QStringLiteral("contact c1")});
    EXPECT_TRUE(LogShows(QStringLiteral("[ClientWebRTCReceiveData]: (|Req| of 12 characters) EX: ")));
}

TEST_F(HostTextCommands, TheVideoQualityChangesTheConstraintsAndTellsTheOtherControllers) {
    const auto c1 = Admit(C1);
    const TVideoConstraints before = Client->VideoConstraints();
    Forget();
    Deliver(c1, QStringLiteral("|CVQuality|VQ_Ultra|"));
    const TZRTCVideoQualityParameter ultra = VideoQualitySettings.getVideoParameters(VQ_Ultra);
    EXPECT_EQ(Client->VideoConstraints().MaxFramerate, ultra.MaxFramerate);
    EXPECT_EQ(Client->VideoConstraints().MaxBitRate, ultra.MaxBitRate);
    EXPECT_TRUE(SentTexts().isEmpty());  // one controller: nobody else to tell
    EXPECT_EQ(Noted(), QStringList{QStringLiteral("contact c1")});
    EXPECT_NE(Client->VideoConstraints(), before);

    // Unknown words keep the constraints as they are.
    const TVideoConstraints ultraConstraints = Client->VideoConstraints();
    for (const char* text : {"|CVQuality|VQ_NONE|", "|CVQuality|vq_medium|", "|CVQuality||", "|CVQuality|"})
        Deliver(c1, QString::fromLatin1(text));
    EXPECT_EQ(Client->VideoConstraints(), ultraConstraints);

    Admit(C2);
    Admit(C3);
    Forget();
    Deliver(c1, QStringLiteral("|CVQuality|VQ_Medium|"));
    const TZRTCVideoQualityParameter medium = VideoQualitySettings.getVideoParameters(VQ_Medium);
    EXPECT_EQ(Client->VideoConstraints().MinBitRate, medium.MinBitRate);
    EXPECT_EQ(Client->VideoConstraints().StartBitRate, medium.StartBitRate);
    EXPECT_EQ(SentTexts(), QStringList(2, QStringLiteral("|CHQUALITY|VQ_Medium|")));
    EXPECT_TRUE(SentTo(C1).isEmpty());
    EXPECT_EQ(SentTo(C2), QList<QByteArray>{"0|CHQUALITY|VQ_Medium|"});
    EXPECT_EQ(SentTo(C3), QList<QByteArray>{"0|CHQUALITY|VQ_Medium|"});
}

TEST_F(HostTextCommands, ThePrivacyScreenNeedsTheRightOnlyToGoOn) {
    const auto c1 = Admit(C1);
    c1->UpdateInfo([](TPeerInfo& info) { info.PrivateMode = false; });
    Forget();
    Deliver(c1, QStringLiteral("|CRBlScr|1|Please wait|Maintenance|"));
    EXPECT_TRUE(Rtc()->Calls("rtc_set_activate_BlackScreen").empty());
    EXPECT_FALSE(Control->LockLocalInput());
    EXPECT_EQ(Noted(), QStringList{QStringLiteral("contact c1")});
    EXPECT_EQ(SentTexts(), QStringList{QStringLiteral("|PRVMode|0|")}) << "the refused controller learns the state";

    c1->UpdateInfo([](TPeerInfo& info) { info.PrivateMode = true; });
    Deliver(c1, QStringLiteral("|CRBlScr|1|Please wait|Maintenance|"));
    EXPECT_EQ(Rtc()->Calls("rtc_set_activate_BlackScreen").size(), 1u);
    EXPECT_TRUE(Control->LockLocalInput());

    c1->UpdateInfo([](TPeerInfo& info) { info.PrivateMode = false; });
    Deliver(c1, QStringLiteral("|CRBlScr|0|"));
    EXPECT_EQ(Rtc()->Calls("rtc_set_deactivate_BlackScreen").size(), 1u);
    EXPECT_FALSE(Control->LockLocalInput());
}

// --- Rights ---------------------------------------------------------------------------------------

TEST_F(HostTextCommands, AControllerWithoutTheFileRightOrOnlyWatchingChangesNothing) {
    const auto c1 = Admit(C1);
    ASSERT_TRUE(MakeFile(Local(QStringLiteral("keep.txt"))));
    ASSERT_TRUE(QDir().mkpath(Local(QStringLiteral("folder"))));
    const QString texts[] = {
        QStringLiteral("|GListFile|") + Wire({}) + QLatin1Char('|'),
        QStringLiteral("|GListFileOO|") + Wire({}) + QLatin1Char('|'),
        QStringLiteral("|RFile|") + Wire(QStringLiteral("keep.txt")) + QLatin1Char('|') + Wire(QStringLiteral("moved.txt")) +
            QLatin1Char('|'),
        QStringLiteral("|DFile|") + Wire(QStringLiteral("keep.txt")) + QStringLiteral("<.") +
            Wire(QStringLiteral("folder")) + QStringLiteral("<|"),
        QStringLiteral("|MkDir|") + Wire(QStringLiteral("New")) + QLatin1Char('|'),
        QStringLiteral("|Exec|CReboot|"),
        QStringLiteral("|Exec|CRebPC|"),
        QStringLiteral("|Exec|CAutoUpdate|"),
    };
    const struct {
        const char* name;
        bool onlyWatching;
        bool shareFiles;
        bool programRequests;  // a controller that may act but not on files may still ask these
    } refused[] = {{"view only", true, true, false}, {"no file right", false, false, true}};
    for (const auto& rights : refused) {
        SCOPED_TRACE(rights.name);
        c1->UpdateInfo([&](TPeerInfo& info) {
            info.OnlyWieving = rights.onlyWatching;
            info.ShareFiles = rights.shareFiles;
        });
        Forget();
        for (const QString& text : texts)
            Deliver(c1, text);
        EXPECT_TRUE(SentTo(C1).isEmpty());
        EXPECT_EQ(Noted().size(), rights.programRequests ? 3 : 0) << Noted().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(QDir(Folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("folder"), QStringLiteral("keep.txt")}));
    }
    EXPECT_TRUE(LogShows(QStringLiteral("[ClientWebRTCReceiveData]: Exec CReboot refused: c1 may only watch")));

    // With the rights, the same texts act.
    c1->UpdateInfo([](TPeerInfo& info) {
        info.OnlyWieving = false;
        info.ShareFiles = true;
    });
    Forget();
    for (const QString& text : texts)
        Deliver(c1, text);
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("moved.txt"), QStringLiteral("New")}));
    EXPECT_EQ(Noted(), (QStringList{QStringLiteral("program c1 CReboot"), QStringLiteral("program c1 CRebPC"),
                                    QStringLiteral("program c1 CAutoUpdate")}));
    const QList<QByteArray> sent = SentTo(C1);
    ASSERT_GE(sent.size(), 2);
    EXPECT_TRUE(sent[0].startsWith("2L")) << sent[0].left(40).toStdString();
    EXPECT_TRUE(sent[1].startsWith("7L#")) << sent[1].left(40).toStdString();
}

TEST_F(HostTextCommands, AHostThisProgramControlsHasNoSayOverItsFilesOrProgram) {
    TPeerValues values;
    values.Device = QStringLiteral("PC");
    const std::shared_ptr<IPeer> host = Client->AddPeer(QStringLiteral("h1"), Client->FindEndPoint(), false, values);
    ASSERT_NE(host, nullptr);
    host->UpdateInfo([](TPeerInfo& info) {
        info.ShareFiles = true;
        info.ShareClipboard = true;
        info.ConnectionStatus = pcCONNECTED;
    });
    ASSERT_TRUE(MakeFile(Local(QStringLiteral("mine.txt"))));
    Clipboard->SetText(QStringLiteral("secret"));
    Forget();
    for (const QString& text : {QStringLiteral("|DFile|") + Wire(QStringLiteral("mine.txt")) + QLatin1Char('|'),
                                QStringLiteral("|GetClip|"), QStringLiteral("|Exec|CRebPC|"),
                                QStringLiteral("|GListFile||")})
        Deliver(host, text);
    EXPECT_TRUE(QFile::exists(Local(QStringLiteral("mine.txt"))));
    EXPECT_TRUE(Rtc()->SentMessages().empty());
    EXPECT_FALSE(Noted().join(QLatin1Char(',')).contains(QStringLiteral("program")));
}

// --- The file manager -----------------------------------------------------------------------------

TEST_F(HostTextCommands, ADeleteListAnswersTheFolderFirstThenTheFilesInOneLine) {
    const auto c1 = Admit(C1);
    ASSERT_TRUE(MakeFile(Local(QStringLiteral("a.txt"))));
    ASSERT_TRUE(MakeFile(Local(QStringLiteral("b.txt"))));
    ASSERT_TRUE(QDir().mkpath(Local(QStringLiteral("tmp/inner"))));
    ASSERT_TRUE(MakeFile(Local(QStringLiteral("tmp/inner/c.txt"))));
    const QString a = Wire(QStringLiteral("a.txt")), b = Wire(QStringLiteral("b.txt")), tmp = Wire(QStringLiteral("tmp"));
    Forget();
    Deliver(c1, QStringLiteral("|DFile|") + a + QStringLiteral("<.") + tmp + QLatin1Char('<') + b + QLatin1Char('|'));
    EXPECT_EQ(SentTexts(), (QStringList{QStringLiteral("|FDeleted|") + tmp + QLatin1Char('|'),
                                        QStringLiteral("|FsDeleted|") + a + QLatin1Char('<') + b + QStringLiteral("<|")}));
    EXPECT_TRUE(QDir(Folder.path()).isEmpty());
    EXPECT_TRUE(Noted().isEmpty());
}

TEST_F(HostTextCommands, ADeleteListIsHandledUpToEightItemsEachOnItsOwn) {
    const auto c1 = Admit(C1);
    QString list;
    QString reported;
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("f%1.txt").arg(i);
        ASSERT_TRUE(MakeFile(Local(name)));
        list += Wire(name) + QStringLiteral("<<");  // empty items do not count
        if (i < 8)
            reported += Wire(name) + QLatin1Char('<');
    }
    Forget();
    Deliver(c1, QStringLiteral("|DFile|") + list + QLatin1Char('|'));
    EXPECT_EQ(SentTexts(), QStringList{QStringLiteral("|FsDeleted|") + reported + QLatin1Char('|')});
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), (QStringList{QStringLiteral("f8.txt"), QStringLiteral("f9.txt")}));

    // Items that are missing, name no place here, or are folders named as files: skipped, the
    // rest still deleted.
    ASSERT_TRUE(QDir().mkpath(Local(QStringLiteral("dir"))));
    Forget();
    Deliver(c1, QStringLiteral("|DFile|Z:\\f8.txt<\\\\server\\share\\f8.txt<..\\f8.txt<") + Wire(QStringLiteral("gone")) +
                    QLatin1Char('<') + Wire(QStringLiteral("dir")) + QLatin1Char('<') + Wire(QStringLiteral("f9.txt")) +
                    QStringLiteral("|"));
    EXPECT_EQ(SentTexts(), QStringList{QStringLiteral("|FsDeleted|") + Wire(QStringLiteral("f9.txt")) + QStringLiteral("<|")});
    EXPECT_TRUE(QFile::exists(Local(QStringLiteral("f8.txt"))));
    EXPECT_TRUE(QFileInfo(Local(QStringLiteral("dir"))).isDir());
}

TEST_F(HostTextCommands, DeletingAFolderNeverFollowsALinkOutOfIt) {
    const auto c1 = Admit(C1);
    QTemporaryDir outside;
    ASSERT_TRUE(MakeFile(outside.path() + QStringLiteral("/precious.txt")));
    ASSERT_TRUE(QDir().mkpath(Local(QStringLiteral("tree"))));
    ASSERT_TRUE(QFile::link(outside.path(), Local(QStringLiteral("tree/link"))));
    ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/precious.txt"), Local(QStringLiteral("file-link"))));
    Deliver(c1, QStringLiteral("|DFile|.") + Wire(QStringLiteral("tree")) + QLatin1Char('<') +
                    Wire(QStringLiteral("file-link")) + QLatin1Char('|'));
    EXPECT_FALSE(QFileInfo::exists(Local(QStringLiteral("tree"))));
    EXPECT_FALSE(QFileInfo(Local(QStringLiteral("file-link"))).isSymLink());
    EXPECT_TRUE(QFile::exists(outside.path() + QStringLiteral("/precious.txt")));
}

TEST_F(HostTextCommands, ANewFolderTakesTheFirstFreeNumberedName) {
    const auto c1 = Admit(C1);
    ASSERT_TRUE(QDir().mkpath(Local(QStringLiteral("New"))));
    ASSERT_TRUE(QDir().mkpath(Local(QStringLiteral("New1"))));
    Forget();
    Deliver(c1, QStringLiteral("|MkDir|") + Wire(QStringLiteral("New")) + QLatin1Char('|'));
    EXPECT_EQ(SentTexts(), QStringList{QStringLiteral("|DCreated|") + Wire(QStringLiteral("New2")) + QLatin1Char('|')});
    EXPECT_TRUE(QFileInfo(Local(QStringLiteral("New2"))).isDir());

    // Missing parents are made; a file in the way, or a path naming no place here, makes nothing.
    Forget();
    Deliver(c1, QStringLiteral("|MkDir|") + Wire(QStringLiteral("x/y/z")) + QLatin1Char('|'));
    EXPECT_TRUE(QFileInfo(Local(QStringLiteral("x/y/z"))).isDir());
    ASSERT_TRUE(MakeFile(Local(QStringLiteral("plain"))));
    Forget();
    for (const QString& path : {Wire(QStringLiteral("plain")), QStringLiteral("Q:\\New"), QStringLiteral("New"),
                                QStringLiteral("\\\\host\\share\\New")})
        Deliver(c1, QStringLiteral("|MkDir|") + path + QLatin1Char('|'));
    EXPECT_TRUE(SentTexts().isEmpty());
    EXPECT_TRUE(Noted().isEmpty());

    // An empty path is refused by the codec, loudly, and the contact follows.
    Deliver(c1, QStringLiteral("|MkDir||"));
    EXPECT_EQ(Noted(), QStringList{QStringLiteral("contact c1")});
    EXPECT_TRUE(LogShows(QStringLiteral("[PeerRouter.Host] dropped, MkDir: Path is missing")));
}

TEST_F(HostTextCommands, ARenameNeverReplacesAndCrossesFileSystemsOnlyWithAFile) {
    const auto c1 = Admit(C1);
    ASSERT_TRUE(MakeFile(Local(QStringLiteral("a.txt")), "A"));
    ASSERT_TRUE(MakeFile(Local(QStringLiteral("b.txt")), "B"));
    const auto rename = [&](const QString& from, const QString& to) {
        Deliver(c1, QStringLiteral("|RFile|") + from + QLatin1Char('|') + to + QLatin1Char('|'));
    };
    rename(Wire(QStringLiteral("a.txt")), Wire(QStringLiteral("b.txt")));
    EXPECT_TRUE(QFile::exists(Local(QStringLiteral("a.txt"))));
    QFile b(Local(QStringLiteral("b.txt")));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), "B");

    rename(Wire(QStringLiteral("a.txt")), Wire(QStringLiteral("c.txt")));
    EXPECT_FALSE(QFile::exists(Local(QStringLiteral("a.txt"))));
    EXPECT_TRUE(QFile::exists(Local(QStringLiteral("c.txt"))));

    // Paths that name no place here, or no path: nothing moves.
    rename(Wire(QStringLiteral("c.txt")), QStringLiteral("c.txt"));
    rename(Wire(QStringLiteral("c.txt")), QStringLiteral("Y:\\c.txt"));
    rename(Wire(QStringLiteral("c.txt")), {});
    rename(Wire(QStringLiteral("c.txt")) + QChar(0) + QStringLiteral("x"), Wire(QStringLiteral("d.txt")));
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), (QStringList{QStringLiteral("b.txt"), QStringLiteral("c.txt")}));
    EXPECT_TRUE(SentTexts().isEmpty());

    // Another file system: the file is copied whole and its source removed; a folder stays.
    QTemporaryDir shm(QStringLiteral("/dev/shm/zr-rename-XXXXXX"));
    ASSERT_TRUE(shm.isValid());
    rename(Wire(QStringLiteral("c.txt")), LocalPathToWire(shm.path() + QStringLiteral("/c.txt")));
    EXPECT_FALSE(QFile::exists(Local(QStringLiteral("c.txt"))));
    QFile moved(shm.path() + QStringLiteral("/c.txt"));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "A");
    ASSERT_TRUE(QDir().mkpath(Local(QStringLiteral("folder"))));
    rename(Wire(QStringLiteral("folder")), LocalPathToWire(shm.path() + QStringLiteral("/folder")));
    EXPECT_TRUE(QFileInfo(Local(QStringLiteral("folder"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(shm.path() + QStringLiteral("/folder")));
    // A file that exists there is not replaced either.
    rename(Wire(QStringLiteral("b.txt")), LocalPathToWire(shm.path() + QStringLiteral("/c.txt")));
    EXPECT_TRUE(QFile::exists(Local(QStringLiteral("b.txt"))));
}

TEST_F(HostTextCommands, AListingOfAPlaceThatIsNotHereIsRefused) {
    const auto c1 = Admit(C1);
    ASSERT_TRUE(MakeFile(Local(QStringLiteral("seen.txt"))));
    Forget();
    for (const char* folder : {"Q:\\", "\\\\server\\share\\", "..\\..\\", "relative"})
        Deliver(c1, QStringLiteral("|GListFileOO|") + QLatin1String(folder) + QLatin1Char('|'));
    EXPECT_TRUE(SentTo(C1).isEmpty());
    Deliver(c1, QStringLiteral("|GListFileOO|") + Wire({}) + QLatin1Char('|'));
    const QList<QByteArray> sent = SentTo(C1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].contains("seen.txt"));
}

// --- The clipboard --------------------------------------------------------------------------------

TEST_F(HostTextCommands, TheClipboardTextIsWrittenAsEachPeerReadsIt) {
    const QString text = QStringLiteral("Grüße 😀");
    Clipboard->SetText(text);
    const QByteArray utf16 = TextToUtf16LeBytes(text);
    const struct {
        const char* id;
        int32_t version;
        QByteArray message;
    } rows[] = {
        {"old", 40301001, "4" + text.toUtf8()},
        {"middle", 40504004, "4" + utf16},
        {"new", 40800001, QByteArray("C\0", 2) + TextToUtf16LeBytes(QStringLiteral("E")) + utf16},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const auto peer = Admit(QLatin1String(row.id), row.version);
        Forget();
        Deliver(peer, QStringLiteral("|GetClip|"));
        EXPECT_EQ(SentTo(QLatin1String(row.id)), QList<QByteArray>{row.message});
        EXPECT_TRUE(Noted().isEmpty());

        peer->UpdateInfo([](TPeerInfo& info) { info.ShareClipboard = false; });
        Forget();
        Deliver(peer, QStringLiteral("|GetClip|"));
        EXPECT_TRUE(SentTo(QLatin1String(row.id)).isEmpty());
    }
    // An empty clipboard sends nothing.
    Clipboard->SetText({});
    const auto peer = Admit(QStringLiteral("empty"));
    Forget();
    Deliver(peer, QStringLiteral("|GetClip|"));
    EXPECT_TRUE(SentTo(QStringLiteral("empty")).isEmpty());
}

// --- Hostile texts --------------------------------------------------------------------------------

TEST_F(HostTextCommands, HugeAndMalformedTextsAreSurvivedAndOnlyNoted) {
    const auto c1 = Admit(C1);
    const QString huge = QString(1 << 20, QLatin1Char('|'));
    const QString texts[] = {
        huge,
        QStringLiteral("|ChangeActiveMonitor|") + QString(1 << 20, QLatin1Char('9')) + QLatin1Char('|'),
        QStringLiteral("|ChangeActiveMonitor|99999999999|"),
        QStringLiteral("|ChangeActiveMonitor|2147483648|"),
        QStringLiteral("|DFile|") + QString(1 << 20, QLatin1Char('<')) + QLatin1Char('|'),
        QStringLiteral("|Exec|"),
        QStringLiteral("|Req"),
        QStringLiteral("|"),
        QString(QChar(0)),
        QStringLiteral("|CRBlScr"),
        QStringLiteral("|\xFF\xFE|"),
    };
    Forget();
    for (const QString& text : texts)
        Deliver(c1, text);
    EXPECT_TRUE(SentTexts().isEmpty());
    EXPECT_EQ(Control->GetActiveMonitor(), 0);
    EXPECT_EQ(Noted().count(QStringLiteral("contact c1")), 5);  // the texts whose word has no handler
    // The log repeats a bounded part of a text.
    EXPECT_LT(LogText().size(), 200000);
}

}  // namespace
