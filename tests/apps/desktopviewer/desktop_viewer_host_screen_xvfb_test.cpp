// The desktop viewer on a display of its own, its host (1280x1024, with an 800x600 mode) on
// another, as the user sees the session: the host's screen shrinking and growing back reaches the
// picture, the menus list the host's monitor and modes and a mode chosen there is applied on the
// host, a refused privacy screen is told and not ticked, a session recorded for ten seconds is a
// playable file in the user's videos folder, and a host that went away for good ends the
// reconnection attempts with a message. The viewer's window is read through the widget map
// (tests/support/widget_map): where its named controls are, the texts of its labels and the ticks
// of its menu entries.

#include "tests/apps/desktopviewer/desktop_viewer_fixture.h"
#include "tests/support/finished_child_process.h"
#include "tests/support/sanitizer_slowdown.h"
#include "tests/support/x_command.h"
#include "tests/support/x_screen_grab.h"
#include "tests/support/x_screen_painter.h"
#include "tests/support/xvfb_test_modes.h"
#include "foundation/program_folders.h"
#include "platform/data_roots.h"
#include "platform/x_monitor_list.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <optional>

namespace {

using namespace std::chrono_literals;

constexpr int kHostWidth = 1280;
constexpr int kHostHeight = 1024;
constexpr int kMarker = 64;  // the side of the square markers painted on the host

const QColor kYellow(255, 255, 0);

// A menu entry of the viewer's window as its user reads it.
struct ShownEntry {
    bool checked = false;
    QString text;
    bool operator==(const ShownEntry&) const = default;
};
void PrintTo(const ShownEntry& entry, std::ostream* out) {
    *out << (entry.checked ? "[x] " : "[ ] ") << entry.text.toStdString();
}

class DesktopViewerHostScreen : public DesktopViewerFixture {
protected:
    DesktopViewerHostScreen() : DesktopViewerFixture(kHostWidth, kHostHeight) {}

    void SetUp() override {
        ASSERT_TRUE(ViewerDisplay.started());
        ASSERT_TRUE(Maps.isValid());
        ASSERT_TRUE(HostDisplay.started());
        ASSERT_TRUE(RunXCommand(HostDisplay.name(), QStringLiteral("xrandr"),
                                {QStringLiteral("--newmode"), QStringLiteral("zr800x600"), QStringLiteral("40"),
                                 QStringLiteral("800"), QStringLiteral("840"), QStringLiteral("968"),
                                 QStringLiteral("1056"), QStringLiteral("600"), QStringLiteral("601"),
                                 QStringLiteral("605"), QStringLiteral("628")}));
        ASSERT_TRUE(RunXCommand(HostDisplay.name(), QStringLiteral("xrandr"),
                                {QStringLiteral("--addmode"), QStringLiteral("screen"), QStringLiteral("zr800x600")}));
        std::map<std::string, std::string> environment{
            {"DISPLAY", ViewerDisplay.name().toStdString()},
            {"QT_QPA_PLATFORM", "xcb"},
            {"QT_PLUGIN_PATH", ZR_WIDGET_MAP_PLUGINS},
            {"QT_QPA_GENERIC_PLUGINS", "zrwidgetmap:" + Maps.path().toStdString()}};
        ViewerHelloFacts facts = TestHelloFacts();
        facts.fitToWindowAtConnection = true;  // the whole host in the window
        Tune(environment, facts);
        StartLink(environment, ViewerArguments, WriteViewerHello(facts));
    }
    virtual void Tune(std::map<std::string, std::string>&, ViewerHelloFacts&) {}

    // Paints a marker on the host and waits until the viewer's screen shows its colour.
    bool ShowsMarker(XScreenPainter& painter, QPoint at, QColor colour) {
        painter.fill(at.x(), at.y(), kMarker, kMarker, colour.red(), colour.green(), colour.blue());
        return Link->PumpUntil([&] { return FindColourBox(GrabXScreen(ViewerDisplay.name()), colour).has_value(); },
                               60s);
    }

    // The map file of the viewer's window: its lines, nothing before the window wrote it.
    QList<QByteArray> MapLines(const char* kind) const {
        QFile map(Maps.filePath(QStringLiteral("%1-%2.txt").arg(QLatin1String(kind)).arg(Link->ViewerPid())));
        if (!map.open(QIODevice::ReadOnly))
            return {};
        return map.readAll().split('\n');
    }
    std::vector<ShownEntry> Entries(const QString& name) const {
        std::vector<ShownEntry> entries;
        for (const QByteArray& line : MapLines("states")) {
            const QString text = QString::fromUtf8(line);
            const QString prefix = QStringLiteral("action ") + name + QLatin1Char(' ');
            if (text.startsWith(prefix))
                entries.push_back({text.mid(prefix.size(), 1) == QLatin1String("1"), text.mid(prefix.size() + 2)});
        }
        return entries;
    }
    QString Label(const QString& name) const {
        const QString prefix = QStringLiteral("label ") + name + QLatin1Char(' ');
        for (const QByteArray& line : MapLines("states"))
            if (const QString text = QString::fromUtf8(line); text.startsWith(prefix))
                return text.mid(prefix.size());
        return {};
    }
    // Where the window shows the `index`-th widget or menu entry of that name.
    std::optional<QRect> Shown(const QString& name, int index = 0) const {
        for (const QByteArray& line : MapLines("widgets")) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() == 5 && QString::fromUtf8(fields[0]) == name && index-- == 0)
                return QRect(fields[1].toInt(), fields[2].toInt(), fields[3].toInt(), fields[4].toInt());
        }
        return std::nullopt;
    }
    bool Click(const QString& name, int index = 0) {
        std::optional<QRect> shown;
        if (!Link->PumpUntil([&] { return (shown = Shown(name, index)).has_value(); }))
            return false;
        return RunXCommand(ViewerDisplay.name(), QStringLiteral("xdotool"),
                           {QStringLiteral("mousemove"), QString::number(shown->center().x()),
                            QString::number(shown->center().y()), QStringLiteral("click"), QStringLiteral("1")});
    }
    // Opens the menu of the bar and clicks its entry of that text.
    bool Choose(const QString& menu, const QString& entryName, const QString& text) {
        const std::vector<ShownEntry> entries = Entries(entryName);
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const ShownEntry& e) { return e.text == text; });
        return entry != entries.end() && Click(menu + QStringLiteral(".title")) &&
               Click(entryName, int(entry - entries.begin()));
    }

    // Moves the link's lines for that long.
    void PumpFor(std::chrono::milliseconds wait) {
        const auto until = std::chrono::steady_clock::now() + wait;
        Link->PumpUntil([&] { return std::chrono::steady_clock::now() >= until; }, wait + 10s);
    }
    // How many reconnections the viewer asked the main program for ("Answer").
    int Answers() const {
        const QStringList lines = Link->ViewerLines();
        return int(std::count_if(lines.begin(), lines.end(),
                                 [](const QString& line) { return line.contains(QLatin1String("\"Answer\"")); }));
    }

    XvfbDisplay ViewerDisplay{1024, 768};
    QTemporaryDir Maps;
    QStringList ViewerArguments;  // after those the main program writes
};

// 1280x1024, then 800x600 chosen in the viewer's Resolution menu, then 1280x1024 again set on the
// host itself: after each step a marker painted in the host's bottom-right corner shows in the
// viewer, without a reconnection.
TEST_F(DesktopViewerHostScreen, TheMenusListTheHostsModesAndEverySizeChangeReachesThePicture) {
    XScreenPainter painter(HostDisplay.name());
    ASSERT_TRUE(painter.opened());
    painter.fill(0, 0, kMarker, kMarker, 255, 0, 0);
    Connect();
    ASSERT_TRUE(ShowsMarker(painter, {kHostWidth - kMarker, kHostHeight - kMarker}, Qt::blue))
        << "the host's first picture never showed whole";

    std::vector<ShownEntry> modes, monitors;
    EXPECT_TRUE(Link->PumpUntil([&] {
        modes = Entries(QStringLiteral("MenuResolution"));
        monitors = Entries(QStringLiteral("MenuMonitor"));
        return modes.size() == 2 && monitors.size() == 1;
    })) << modes.size() << " modes, " << monitors.size() << " monitors";
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].text, QStringLiteral("1280x1024"));
    EXPECT_EQ(modes[1].text, QStringLiteral("800x600"));
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0], (ShownEntry{true, QStringLiteral("Monitor 1")}));

    const int answersBefore = Answers();
    ASSERT_TRUE(Choose(QStringLiteral("MenuResolutions"), QStringLiteral("MenuResolution"), QStringLiteral("800x600")));
    EXPECT_TRUE(Link->PumpUntil([&] { return CurrentScreenSize(HostDisplay.name()) == QSize(800, 600); }))
        << "the chosen mode was not applied on the host";
    EXPECT_TRUE(ShowsMarker(painter, {800 - kMarker, 600 - kMarker}, Qt::green)) << "the smaller screen never showed";

    ASSERT_TRUE(RunXCommand(HostDisplay.name(), QStringLiteral("xrandr"),
                            {QStringLiteral("--output"), QStringLiteral("screen"), QStringLiteral("--mode"),
                             QStringLiteral("1280x1024")}));
    EXPECT_TRUE(ShowsMarker(painter, {kHostWidth - kMarker, kHostHeight - kMarker}, kYellow))
        << "the screen grown back still shows its smaller part";
    EXPECT_EQ(Answers(), answersBefore) << "the viewer reconnected to follow the size";
}

// The host's screen split into two monitors: the Monitors menu lists every monitor of the host
// with the streamed one ticked, and choosing the right half streams it.
TEST_F(DesktopViewerHostScreen, ChoosingAMonitorInTheMenuStreamsIt) {
    for (const QString& monitor : {QStringLiteral("left 640/100x1024/100+0+0"), QStringLiteral("right 640/100x1024/100+640+0")})
        ASSERT_TRUE(RunXCommand(HostDisplay.name(), QStringLiteral("xrandr"),
                                QStringList{QStringLiteral("--setmonitor")} + monitor.split(u' ') + QStringList{QStringLiteral("none")}));
    const std::vector<MonitorArea> areas = ListXMonitors(HostDisplay.name().toStdString());
    const auto right = std::find(areas.begin(), areas.end(), MonitorArea{.x = 640, .y = 0, .width = 640, .height = 1024});
    ASSERT_NE(right, areas.end());
    const std::size_t rightIndex = std::size_t(right - areas.begin());
    XScreenPainter painter(HostDisplay.name());
    ASSERT_TRUE(painter.opened());
    painter.fill(kHostWidth / 2, 0, kMarker, kMarker, 0, 255, 0);  // the right monitor's corner
    Connect();
    ASSERT_TRUE(ShowsMarker(painter, {0, 0}, Qt::red)) << "the first monitor streamed holds both corners";
    std::vector<ShownEntry> monitors;
    ASSERT_TRUE(Link->PumpUntil([&] { return (monitors = Entries(QStringLiteral("MenuMonitor"))).size() == areas.size(); }))
        << monitors.size() << " monitors listed of " << areas.size();
    ASSERT_FALSE(monitors[rightIndex].checked);

    ASSERT_TRUE(Choose(QStringLiteral("MenuMonitors"), QStringLiteral("MenuMonitor"), monitors[rightIndex].text));
    EXPECT_TRUE(Link->PumpUntil([&] {
        const QImage screen = GrabXScreen(ViewerDisplay.name());
        return FindColourBox(screen, Qt::green).has_value() && !FindColourBox(screen, Qt::red).has_value();
    }, 60s)) << "the right monitor never showed alone";
    EXPECT_TRUE(Link->PumpUntil([&] {
        monitors = Entries(QStringLiteral("MenuMonitor"));
        return monitors.size() == areas.size() && monitors[rightIndex].checked;
    })) << "the tick stayed on the monitor left";
}

// The host admits this controller without the privacy right: the click asks, the host refuses,
// and the window says so while the entry stays unticked.
TEST_F(DesktopViewerHostScreen, ARefusedPrivacyScreenIsToldAndNotTicked) {
    XScreenPainter painter(HostDisplay.name());
    ASSERT_TRUE(painter.opened());
    Connect();
    ASSERT_TRUE(ShowsMarker(painter, {0, 0}, Qt::red));
    ASSERT_EQ(Entries(QStringLiteral("MenuPrivacy")).size(), 1u);
    ASSERT_TRUE(Click(QStringLiteral("MenuKeys.title")));
    ASSERT_TRUE(Click(QStringLiteral("MenuPrivacy")));
    QString notice;
    EXPECT_TRUE(Link->PumpUntil([&] { return (notice = Label(QStringLiteral("ViewerNotice"))) == QLatin1String(
                                                  "The host refused the privacy screen"); }))
        << notice.toStdString();
    PumpFor(500ms);
    EXPECT_EQ(Entries(QStringLiteral("MenuPrivacy")), (std::vector<ShownEntry>{{false, QStringLiteral("Privacy screen")}}));
}

// The viewer of a user who chose German, started as the main program starts it: its language
// file where the main program writes it (under the data root both run with), its name on the
// command line and in the greeting. The menu bar, the menus' entries, the status line and the
// message that ends a session read German.
class DesktopViewerInGerman : public DesktopViewerHostScreen {
protected:
    void Tune(std::map<std::string, std::string>& environment, ViewerHelloFacts& facts) override {
        ASSERT_TRUE(Root.isValid());
        DataRoots::setDataRoot(Root.path());  // the link's pipe names follow the viewer's root
        ASSERT_TRUE(QDir().mkpath(ProgramLanguageFolder()));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZR_LANGUAGE_SOURCES "/German.zlf"),
                                ProgramLanguageFolder() + QStringLiteral("LangGerman")));
        environment["ZANDREX_DATA_ROOT"] = Root.path().toStdString();
        ViewerArguments = {QStringLiteral("-language=German")};
        facts.language = QStringLiteral("German");
    }
    void TearDown() override {
        DesktopViewerHostScreen::TearDown();
        DataRoots::setDataRoot(QString());
    }
    QTemporaryDir Root;
};

TEST_F(DesktopViewerInGerman, ItsMenusStatusLineAndMessagesReadGerman) {
    XScreenPainter painter(HostDisplay.name());
    ASSERT_TRUE(painter.opened());
    Connect();
    ASSERT_TRUE(ShowsMarker(painter, {0, 0}, Qt::red));
    const std::vector<std::pair<QString, QString>> titles = {
        {QStringLiteral("MenuMonitorsTitle"), QStringLiteral("Bildschirme")},
        {QStringLiteral("MenuQualityTitle"), QStringLiteral("Qualit\u00e4t")},
        {QStringLiteral("MenuKeysTitle"), QStringLiteral("Tasten")},
        {QStringLiteral("MenuViewTitle"), QStringLiteral("Ansicht")},
        {QStringLiteral("MenuRecordingTitle"), QStringLiteral("Aufnahme")},
    };
    // A title is listed once for the menu bar and once more for each other menu holding its menu.
    for (const auto& [name, german] : titles) {
        std::vector<ShownEntry> shown;
        EXPECT_TRUE(Link->PumpUntil([&, &name = name] { return !(shown = Entries(name)).empty(); })) << name.toStdString();
        for (const ShownEntry& entry : shown)
            EXPECT_EQ(entry, (ShownEntry{false, german})) << name.toStdString();
    }
    // The monitors' menu fills when the host's monitor list arrives, which may come after the picture.
    std::vector<ShownEntry> monitors;
    EXPECT_TRUE(Link->PumpUntil([&] { return !(monitors = Entries(QStringLiteral("MenuMonitor"))).empty(); }));
    EXPECT_EQ(monitors, (std::vector<ShownEntry>{{true, QStringLiteral("Bildschirm 1")}}));
    EXPECT_EQ(Entries(QStringLiteral("MenuShowDesktop")), (std::vector<ShownEntry>{{false, QStringLiteral("Desktop anzeigen")}}));
    EXPECT_EQ(Entries(QStringLiteral("MenuReleaseKeys")),
              (std::vector<ShownEntry>{{false, QStringLiteral("Sondertasten loslassen")}}));

    // The status line: its recording indication, and the host refusing the privacy screen.
    EXPECT_EQ(Label(QStringLiteral("RecordingIndicator")), QStringLiteral("\u25CF Aufnahme"));
    ASSERT_TRUE(Click(QStringLiteral("MenuKeys.title")));
    ASSERT_TRUE(Click(QStringLiteral("MenuPrivacy")));
    QString notice;
    EXPECT_TRUE(Link->PumpUntil([&] {
        return (notice = Label(QStringLiteral("ViewerNotice"))) == QLatin1String("Der Host hat den Sichtschutz abgelehnt");
    })) << notice.toStdString();
    // The message that ends the session: the service says the host is offline.
    Link->AnswerRequests = false;
    Link->KillHost();
    Link->SendToViewer(QStringLiteral("{\"command\":\"HOSTOFF\"}"));
    EXPECT_TRUE(Link->PumpUntil([&] {
        return (notice = Label(QStringLiteral("ViewerNotice"))) == QLatin1String("Der Host ist offline: Die Verbindung ist beendet.");
    })) << notice.toStdString();
}

// The session records by itself from its first frame (as the main program's setting asks), into
// the videos folder the user's own settings name, with the indication shown; the file the end of
// the session closes decodes from start to end.
class DesktopViewerRecording : public DesktopViewerHostScreen {
protected:
    void Tune(std::map<std::string, std::string>& environment, ViewerHelloFacts& facts) override {
        ASSERT_TRUE(Home.isValid());
        ASSERT_TRUE(QDir(Home.path()).mkpath(QStringLiteral(".config")));
        QFile dirs(Home.filePath(QStringLiteral(".config/user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
        environment["HOME"] = Home.path().toStdString();
        environment["XDG_CONFIG_HOME"] = Home.filePath(QStringLiteral(".config")).toStdString();
        facts.autoRecordingSession = true;
        facts.RecordingPath = QString();  // no folder chosen in the main program
    }
    QTemporaryDir Home;
};

TEST_F(DesktopViewerRecording, TenSecondsRecordedAreAPlayableFileInTheUsersVideosFolder) {
    XScreenPainter painter(HostDisplay.name());
    ASSERT_TRUE(painter.opened());
    Connect();
    ASSERT_TRUE(ShowsMarker(painter, {0, 0}, Qt::red));
    EXPECT_TRUE(Link->PumpUntil([&] { return Shown(QStringLiteral("RecordingIndicator")).has_value(); }))
        << "no indication of the recording";
    // Ten seconds of a changing screen.
    const auto start = std::chrono::steady_clock::now();
    for (int step = 0; std::chrono::steady_clock::now() - start < 10s; ++step) {
        painter.fill(200, 200, 200, 200, step % 2 ? 255 : 0, 128, step % 2 ? 0 : 255);
        PumpFor(250ms);
    }
    Link->SendToViewer(QStringLiteral("{\"command\":\"DISEXT\"}"));
    ASSERT_EQ(Link->WaitForViewerExit(60s), std::optional<int>(0));

    QStringList files;
    for (QDirIterator found(Home.filePath(QStringLiteral("Filme/222222222")), {QStringLiteral("*.wmv")}, QDir::Files,
                            QDirIterator::Subdirectories);
         found.hasNext();)
        files << found.next();
    ASSERT_EQ(files.size(), 1) << "recordings under the videos folder: " << files.join(QLatin1Char(' ')).toStdString();
    // Every decoded frame is printed with its time: the last one is near the end of the ten seconds.
    const FinishedChild decode = RunChildToEnd(
        QStringLiteral("gst-launch-1.0"),
        {QStringLiteral("-v"), QStringLiteral("filesrc"), QStringLiteral("location=") + files[0], QStringLiteral("!"),
         QStringLiteral("decodebin"), QStringLiteral("!"), QStringLiteral("videoconvert"), QStringLiteral("!"),
         QStringLiteral("fakesink"), QStringLiteral("silent=false"), QStringLiteral("sync=false")},
        {.timeout = SanitizerScaled(60s)});
    ASSERT_FALSE(decode.timedOut);
    const QString output = QString::fromStdString(decode.output);
    EXPECT_EQ(decode.exitCode, 0) << decode.errors;
    double last = -1;
    const QRegularExpression pts(QStringLiteral(R"(pts: (\d+):(\d+):(\d+\.\d+))"));
    for (auto match = pts.globalMatch(output); match.hasNext();) {
        const QRegularExpressionMatch time = match.next();
        last = time.captured(1).toDouble() * 3600 + time.captured(2).toDouble() * 60 + time.captured(3).toDouble();
    }
    EXPECT_GE(last, 8.0) << "the last decoded frame's time";
}

// The host goes away for good: the viewer tries again three times, then stops and says so; or it
// stops at once when the main program passes on the service's word that the host is offline.
class DesktopViewerLosingTheHost : public DesktopViewerHostScreen {
protected:
    // The watchdog's clock runs ten times faster (twice in a sanitizer build, as the reconnection
    // test of the viewer's screen explains).
    void Tune(std::map<std::string, std::string>& environment, ViewerHelloFacts&) override {
        environment["ZR_VIEWER_CLOCK_RATE"] = kSanitizerSlowdown > 1 ? "2" : "10";
        // The still host repeats its picture within the fast clock's freeze limit: the session
        // stands until the host is killed.
        qputenv("ZRQUOL_STILL_REPEAT_MS", "150");
    }
    void TearDown() override {
        DesktopViewerHostScreen::TearDown();
        qunsetenv("ZRQUOL_STILL_REPEAT_MS");
    }
};

TEST_F(DesktopViewerLosingTheHost, AKilledHostEndsTheAttemptsWithAMessage) {
    XScreenPainter painter(HostDisplay.name());
    ASSERT_TRUE(painter.opened());
    Connect();
    ASSERT_TRUE(ShowsMarker(painter, {0, 0}, Qt::red));
    Link->AnswerRequests = false;  // nobody offers again
    const int before = Answers();
    Link->KillHost();
    const QString gaveUp = QStringLiteral("The host did not answer 3 attempts to reconnect: the connection has ended.");
    QString notice;
    EXPECT_TRUE(Link->PumpUntil([&] { return (notice = Label(QStringLiteral("ViewerNotice"))) == gaveUp; }, 120s))
        << notice.toStdString();
    // Three attempts since the host was last seen; the first may have left just before the kill,
    // when the fast clock took the start of the session for a frozen picture.
    const int attempts = Answers() - before;
    EXPECT_GE(attempts, 2);
    EXPECT_LE(attempts, 3);
    PumpFor(6s);  // three attempts' worth of the watchdog's time
    EXPECT_EQ(Answers() - before, attempts) << "attempts after the message";
}

TEST_F(DesktopViewerLosingTheHost, TheServiceSayingTheHostIsOfflineEndsTheAttemptsWithAMessage) {
    XScreenPainter painter(HostDisplay.name());
    ASSERT_TRUE(painter.opened());
    Connect();
    ASSERT_TRUE(ShowsMarker(painter, {0, 0}, Qt::red));
    Link->AnswerRequests = false;
    const int before = Answers();
    Link->KillHost();
    ASSERT_TRUE(Link->PumpUntil([&] { return Answers() > before; }, 60s)) << "no reconnection";
    // What the main program sends when the service answers that reconnection's "init" with
    // "IDNOTFOUND".
    Link->SendToViewer(QStringLiteral("{\"command\":\"HOSTOFF\"}"));
    QString notice;
    EXPECT_TRUE(Link->PumpUntil([&] {
        return (notice = Label(QStringLiteral("ViewerNotice"))) == QLatin1String("The host is offline: the connection has ended.");
    })) << notice.toStdString();
    const int attempts = Answers();
    PumpFor(6s);  // three attempts' worth of the watchdog's time
    EXPECT_EQ(Answers(), attempts) << "attempts after the message";
}

}  // namespace
