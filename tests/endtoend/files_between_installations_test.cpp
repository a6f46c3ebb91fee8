// Files between two installations, each on a display of its own, with the programs they really
// start (the desktop viewer, the file-transfer viewer), driven as their users drive them: a file
// manager's drag carries a file onto the host's desktop in the viewer and it lands in the host's
// desktop folder, its progress shown in the controller's file-transfer window; a name the host's
// desktop holds already is asked about, "No" keeping the host's file and "Yes" replacing it; the
// file panel's "Download" fetches a file of the host into the folder chosen here; a large
// transfer cancelled in the file-transfer window stops and leaves no part of it on the host.

#include "tests/endtoend/local_service_suite.h"
#include "tests/endtoend/two_installations.h"
#include "tests/support/finished_child_process.h"
#include "tests/support/line_child_process.h"
#include "tests/support/x_screen_painter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>

namespace {

using namespace std::chrono_literals;

class FilesBetweenInstallations : public LocalServiceSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(Service().started());
        Pair = std::make_unique<TwoInstallations>(qEnvironmentVariable("ZR_BUILD_BIN"), Service());
        ASSERT_EQ(Pair->start(), "");
        // The host's screen is its desktop: a drop anywhere on it goes into the desktop folder.
        Desktop = std::make_unique<XScreenPainter>(Pair->host().display());
        ASSERT_TRUE(Desktop->opened());
        const QImage screen = Pair->host().screen();
        const QColor colour = TwoInstallations::kHostColour;
        Desktop->fill(0, 0, screen.width(), screen.height(), colour.red(), colour.green(), colour.blue(),
                      XScreenPainter::Kind::Desktop);
        ASSERT_TRUE(Pair->connectFromController(Pair->hostId(), Pair->hostPassword()));
        ASSERT_TRUE(TwoInstallations::waitUntil([&] { return Pair->controllerShowsHostColour(); }, 90s));
        HostDesktop = QDir(Pair->host().dataRoot()).filePath(QStringLiteral("desktop"));
        ASSERT_TRUE(QDir().mkpath(HostDesktop));
    }
    void TearDown() override {
        if (HasFailure() && Pair)
            Pair->reportFailure(QStringLiteral("files"));
        Desktop.reset();  // its display goes with the host's installation
        Pair.reset();
    }

    // A file of `bytes` whose content no other file of the test shares.
    static QByteArray Made(const QString& path, qsizetype bytes, int seed) {
        QByteArray content(bytes, Qt::Uninitialized);
        uint32_t state = 0x9e3779b9u * uint32_t(seed + 1);
        for (qsizetype i = 0; i < bytes; ++i) {
            state = state * 1664525u + 1013904223u;
            content[i] = char(state >> 24);
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            return {};
        return content;
    }
    static bool Write(const QString& path, const QByteArray& content) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(content) == content.size();
    }
    static QByteArray Read(const QString& path) {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    QString ControllerFile(const QString& name) const {
        return QDir(Pair->controller().dataRoot()).filePath(QStringLiteral("outgoing/") + name);
    }
    QString HostFile(const QString& name) const { return QDir(HostDesktop).filePath(name); }

    // A point where the controller's screen shows the host's desktop (its colour), not covered by
    // another window of the controller's (the file-transfer window opens over the viewer): the
    // one nearest the lower middle of the picture.
    std::optional<QPoint> HostPictureOnController() const {
        const QImage screen = Pair->controller().screen().convertToFormat(QImage::Format_RGB32);
        const QColor colour = TwoInstallations::kHostColour;
        std::vector<QPoint> shown;
        QRect box;
        for (int y = 0; y < screen.height(); y += 4) {
            const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
            for (int x = 0; x < screen.width(); x += 4)
                if (std::abs(qRed(line[x]) - colour.red()) < 40 && std::abs(qGreen(line[x]) - colour.green()) < 40 &&
                    std::abs(qBlue(line[x]) - colour.blue()) < 40) {
                    shown.push_back({x, y});
                    box |= QRect(x, y, 1, 1);
                }
        }
        if (box.width() < 40 || box.height() < 40)
            return std::nullopt;
        const QPoint aim(box.center().x(), box.top() + box.height() * 3 / 4);
        return *std::min_element(shown.begin(), shown.end(), [&](QPoint a, QPoint b) {
            return (a - aim).manhattanLength() < (b - aim).manhattanLength();
        });
    }

    // The controller's user drags `files` from a file manager onto the host's screen in the viewer
    // and lets go there; true once the drag ended.
    bool DropOnHostScreen(const QStringList& files) {
        const std::optional<QPoint> picture = HostPictureOnController();
        if (!picture) {
            ADD_FAILURE() << "the viewer does not show the host's screen";
            return false;
        }
        return DropAt(*picture, files);
    }
    // The same drag let go at `target` on the controller's screen. Each step waits for what the
    // next one needs, as a hand waits for what it sees: the press for the source's window, the
    // moves for the drag to have begun, the release for the viewer to take the files under the
    // pointer. X's drag protocol cancels a release the target has not yet answered: on a loaded
    // machine a drag let go after a fixed time was lost so. A drag the viewer never answered, or
    // that the source's toolkit ended before the release (the viewer saw no drop), is made again.
    bool DropAt(QPoint target, const QStringList& files) {
        Installation& user = Pair->controller();
        // The drag starts in the screen's bottom-right corner, below and beside the viewer's window.
        const QSize screen = user.screen().size();
        const QPoint grip(screen.width() - 60, screen.height() - 60);
        std::vector<std::string> command{ZR_FILE_DRAG_SOURCE, std::to_string(grip.x() - 40), std::to_string(grip.y() - 40)};
        for (const QString& file : files)
            command.push_back(file.toStdString());
        LineChildProcess source(command, {{"DISPLAY", user.display().toStdString()}, {"QT_QPA_PLATFORM", "xcb"}});
        std::size_t from = 0;
        if (source.waitLine("shown", from, 30s).empty()) {
            ADD_FAILURE() << "the drag source did not show";
            return false;
        }
        const auto xdotool = [&](std::vector<std::string> words) {
            words.insert(words.begin(), "xdotool");
            return RunChildToEnd(words, {.environment = {{"DISPLAY", user.display().toStdString()}}, .timeout = 60s}).exitCode == 0;
        };
        const auto moveTo = [&](QPoint at) { return xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y())}); };
        const auto release = [&] { return xdotool({"mouseup", "1"}); };
        // The last line since the drag began that is one of `words`; empty when there is none.
        const auto last = [&](std::initializer_list<const char*> words) {
            std::string found;
            const std::vector<std::string> lines = source.lines();
            for (std::size_t i = from; i < lines.size(); ++i)
                for (const char* word : words)
                    if (lines[i] == word)
                        found = lines[i];
            return found;
        };
        const auto ended = [&] { return last({"dropped", "ignored"}); };
        const auto said = [&] { return " (the drag source said: " + Joined(source.lines()) + ")"; };
        std::string end;
        bool accepted = false;
        for (int drag = 0; drag < 3 && end != "dropped" && !accepted; ++drag) {
            if (drag > 0)
                std::printf("the drag ended untaken%s; dragged again\n", said().c_str());
            // A press the source's window did not take is made again.
            bool began = false;
            for (int press = 0; press < 3 && !began; ++press) {
                if (!moveTo(grip) || !xdotool({"mousedown", "1"})) {
                    ADD_FAILURE() << "xdotool could not press on the drag source";
                    return false;
                }
                began = !source.waitLine("dragging", from, 30s).empty();
                if (!began)
                    release();
            }
            if (!began) {
                ADD_FAILURE() << "the drag did not begin" << said();
                return false;
            }
            // Several steps: the drag protocol's messages go back and forth on each.
            for (int step = 1; step <= 6; ++step)
                moveTo(grip + (target - grip) * step / 6);
            // Nudged by a pixel now and then, as a hand does, the drag asks the viewer again.
            int nudge = 0;
            TwoInstallations::waitUntil(
                [&] {
                    if (!ended().empty() || last({"accepted", "refused"}) == "accepted")
                        return true;
                    if (++nudge % 5 == 0)
                        moveTo(target + QPoint(nudge % 3, 0));
                    return false;
                },
                30s);
            accepted = last({"accepted", "refused"}) == "accepted";
            // Let go (also of a drag that ended by itself, the button still down): a drag the
            // viewer took drops there; one it never answered ends untaken, unless its word came
            // meanwhile.
            release();
            TwoInstallations::waitUntil([&] { return !(end = ended()).empty(); }, 60s);
        }
        EXPECT_EQ(end, "dropped") << "the viewer did not take the files at " << target.x() << "," << target.y() << said();
        return end == "dropped";
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines)
            text += (text.empty() ? "" : " ") + line;
        return text;
    }

    // The row of the controller's file-transfer window for `name`, its cells (name, peer,
    // direction, size, progress, status); empty while there is none.
    static QStringList TransferRow(const Installation& side, const QString& name, int* index = nullptr) {
        for (const QString& table : side.shownTexts(QStringLiteral("TransferTable"))) {
            const QStringList rows = table.split(QLatin1Char('\n'));
            for (int row = 0; row < rows.size(); ++row) {
                const QStringList cells = rows[row].split(QLatin1Char('\t'));
                if (cells.size() >= 6 && cells[0] == name) {
                    if (index)
                        *index = row;
                    return cells;
                }
            }
        }
        return {};
    }
    static bool TransferEnded(const Installation& side, const QString& name, const char* direction, const char* status) {
        const QStringList cells = TransferRow(side, name);
        return cells.size() >= 6 && cells[2] == QLatin1String(direction) && cells[4] == QLatin1String("100") &&
               cells[5] == QLatin1String(status);
    }
    static std::string Rows(const Installation& side) {
        return side.shownTexts(QStringLiteral("TransferTable")).join('|').toStdString();
    }

    // The desktop viewer's window above the controller's others: the window of a process other
    // than the program that is neither the file-transfer window nor the chat.
    bool RaiseViewer() const {
        Installation& user = Pair->controller();
        const std::optional<Installation::ShownWindow> program = user.mainWindow();
        for (const Installation::ShownWindow& window : user.shownWindows())
            if (program && window.processId != program->processId && !window.titled(QStringLiteral("File transfers")) &&
                !window.titled(QStringLiteral("Chat")))
                return user.raise(window);
        return false;
    }

    bool RaiseFileTransferWindow() const {
        Installation& user = Pair->controller();
        for (const Installation::ShownWindow& window : user.shownWindows())
            if (window.titled(QStringLiteral("File transfers")))
                return user.raise(window);
        return false;
    }

    // The user selects the entry `name` of the file panel, chooses Download from its menu and
    // types `folder` into the dialog that asks where to.
    void DownloadFromPanel(const QString& name, const QString& folder) {
        Installation& user = Pair->controller();
        int row = -1;
        ASSERT_TRUE(TwoInstallations::waitUntil(
            [&] {
                for (const QString& list : user.shownTexts(QStringLiteral("RemoteFiles"))) {
                    const QStringList rows = list.split(QLatin1Char('\n'));
                    for (int i = 0; i < rows.size(); ++i)
                        if (rows[i].section(QLatin1Char('\t'), 0, 0) == name)
                            row = i;
                }
                return row >= 0;
            },
            60s))
            << user.shownTexts(QStringLiteral("RemoteFiles")).join('|').toStdString();
        const QString rowName = QStringLiteral("RemoteFiles.row%1").arg(row);
        ASSERT_TRUE(user.clickWidget(rowName));
        ASSERT_TRUE(user.clickWidget(rowName, 3));
        ASSERT_TRUE(user.clickWidget(QStringLiteral("MenuDownload")));
        ASSERT_TRUE(user.clickWidget(QStringLiteral("fileNameEdit")));
        ASSERT_TRUE(user.press(QStringLiteral("ctrl+a")));
        ASSERT_TRUE(user.type(folder));
        ASSERT_TRUE(user.press(QStringLiteral("Return")));
    }

    // Drops `name` (made with `content` here) and answers the question about it with `button`.
    void DropAndAnswer(const QString& name, const QByteArray& content, const QString& button) {
        ASSERT_TRUE(Write(ControllerFile(name), content));
        ASSERT_TRUE(DropOnHostScreen({ControllerFile(name)}));
        ASSERT_TRUE(TwoInstallations::waitUntil([&] { return Pair->controller().shownWidget(button).has_value(); }, 45s))
            << "no question about " << name.toStdString();
        ASSERT_TRUE(Pair->controller().clickWidget(button)) << "no question about " << name.toStdString();
    }

    std::unique_ptr<TwoInstallations> Pair;
    std::unique_ptr<XScreenPainter> Desktop;
    QString HostDesktop;
};

TEST_F(FilesBetweenInstallations, ADroppedFileLandsOnTheHostsDesktopAndAnExistingOneIsAskedAbout) {
    const QString name = QStringLiteral("drop report 1.bin");
    const QByteArray content = Made(ControllerFile(name), 3 * 1024 * 1024 + 17, 1);
    ASSERT_FALSE(content.isEmpty());
    ASSERT_TRUE(DropOnHostScreen({ControllerFile(name)}));
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return Read(HostFile(name)) == content; }, 120s))
        << "the host's desktop holds " << QDir(HostDesktop).entryList(QDir::Files).join(',').toStdString();
    // The controller's user saw it go, to its end, and the host's user saw it come.
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return TransferEnded(Pair->controller(), name, "Sent", "Completed"); }, 60s))
        << Rows(Pair->controller());
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return TransferEnded(Pair->host(), name, "Received", "Completed"); }, 60s))
        << Rows(Pair->host());

    // The host's own file of a name the drop brings: "No" keeps it, and a later drop goes on as
    // usual; "Yes" replaces it.
    const QString taken = QStringLiteral("notes.txt");
    const QByteArray hosts = Made(HostFile(taken), 1000, 2);
    const QByteArray first = QByteArray("the controller's first notes\n").repeated(40);
    ASSERT_NO_FATAL_FAILURE(DropAndAnswer(taken, first, QStringLiteral("ReplaceNo")));
    const QString after = QStringLiteral("after.txt");
    const QByteArray afterContent = Made(ControllerFile(after), 5000, 3);
    ASSERT_TRUE(DropOnHostScreen({ControllerFile(after)}));
    ASSERT_TRUE(TwoInstallations::waitUntil([&] { return Read(HostFile(after)) == afterContent; }, 120s));
    EXPECT_EQ(Read(HostFile(taken)), hosts) << "the host's file was replaced after \"No\"";

    const QByteArray second = QByteArray("the controller's second notes\n").repeated(50);
    ASSERT_NO_FATAL_FAILURE(DropAndAnswer(taken, second, QStringLiteral("ReplaceYes")));
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return Read(HostFile(taken)) == second; }, 120s))
        << Read(HostFile(taken)).left(80).toStdString();
}

TEST_F(FilesBetweenInstallations, DownloadFromTheFilePanelLandsInTheChosenFolder) {
    const QString name = QStringLiteral("from the host.bin");
    // Large enough to be seen on its way in both windows.
    const QByteArray content = Made(HostFile(name), 32 * 1024 * 1024 + 5, 4);
    ASSERT_FALSE(content.isEmpty());
    // A folder of the host with a folder inside, to be fetched whole.
    const QString folder = QStringLiteral("host folder");
    const std::map<QString, QByteArray> folderFiles{
        {QStringLiteral("a.txt"), Made(HostFile(folder + QStringLiteral("/a.txt")), 3000, 8)},
        {QStringLiteral("inner/b.bin"), Made(HostFile(folder + QStringLiteral("/inner/b.bin")), 300 * 1024 + 1, 9)}};
    // A drop shows the host's desktop folder in the file panel (its listing is asked for the question).
    const QString dropped = QStringLiteral("opener.txt");
    Made(ControllerFile(dropped), 100, 5);
    ASSERT_TRUE(DropOnHostScreen({ControllerFile(dropped)}));
    ASSERT_TRUE(TwoInstallations::waitUntil([&] { return QFileInfo::exists(HostFile(dropped)); }, 120s));

    Installation& user = Pair->controller();
    // The file-transfer window opened over the viewer with the drop: the user brings the viewer up.
    ASSERT_TRUE(RaiseViewer());
    ASSERT_TRUE(user.clickWidget(QStringLiteral("MenuViewTitle")));
    ASSERT_TRUE(user.clickWidget(QStringLiteral("MenuFiles")));
    const QString chosen = QDir(user.dataRoot()).filePath(QStringLiteral("downloads here"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    ASSERT_NO_FATAL_FAILURE(DownloadFromPanel(name, chosen));
    // Both users see it on its way: a share of it, and it still going.
    const auto moving = [&](const Installation& side, const char* direction) {
        const QStringList cells = TransferRow(side, name);
        const int percent = cells.value(4).toInt();
        return cells.size() >= 6 && cells[2] == QLatin1String(direction) && cells[5] == QLatin1String("Transferring") &&
               percent > 0 && percent < 100;
    };
    bool controllerSawIt = false;
    bool hostSawIt = false;
    const QString landed = QDir(chosen).filePath(name);
    TwoInstallations::waitUntil(
        [&] {
            controllerSawIt = controllerSawIt || moving(Pair->controller(), "Received");
            hostSawIt = hostSawIt || moving(Pair->host(), "Sent");
            return (controllerSawIt && hostSawIt) || QFileInfo(landed).size() == content.size();
        },
        120s);
    EXPECT_TRUE(controllerSawIt) << Rows(Pair->controller());
    EXPECT_TRUE(hostSawIt) << Rows(Pair->host());
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return Read(landed) == content; }, 120s))
        << QDir(chosen).entryList(QDir::Files).join(',').toStdString();
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return TransferEnded(Pair->host(), name, "Sent", "Completed"); }, 60s))
        << Rows(Pair->host());
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return TransferEnded(Pair->controller(), name, "Received", "Completed"); }, 60s))
        << Rows(Pair->controller());

    // The folder arrives as a folder of its name, every file in it byte for byte.
    ASSERT_TRUE(RaiseViewer());
    ASSERT_NO_FATAL_FAILURE(DownloadFromPanel(folder, chosen));
    for (const auto& [path, bytes] : folderFiles) {
        const QString copy = QDir(chosen).filePath(folder + QLatin1Char('/') + path);
        EXPECT_TRUE(TwoInstallations::waitUntil([&, &bytes = bytes] { return Read(copy) == bytes; }, 120s)) << copy.toStdString();
    }

    // A file dropped on the panel below its rows goes into the folder it shows, the host's desktop,
    // and shows its way in the file-transfer window as a drop on the screen does.
    const QString panelDrop = QStringLiteral("to the panel.bin");
    const QByteArray panelContent = Made(ControllerFile(panelDrop), 1024 * 1024 + 3, 7);
    ASSERT_TRUE(RaiseViewer());
    const std::optional<QRect> panel = user.shownWidget(QStringLiteral("RemoteFiles"));
    ASSERT_TRUE(panel.has_value());
    ASSERT_TRUE(DropAt(QPoint(panel->center().x(), panel->bottom() - 30), {ControllerFile(panelDrop)}));
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return Read(HostFile(panelDrop)) == panelContent; }, 120s))
        << QDir(HostDesktop).entryList(QDir::Files).join(',').toStdString();
    EXPECT_TRUE(TwoInstallations::waitUntil(
        [&] { return TransferEnded(Pair->controller(), panelDrop, "Sent", "Completed"); }, 60s))
        << Rows(Pair->controller());
}

TEST_F(FilesBetweenInstallations, ACancelledTransferStopsAndLeavesNothingOnTheHost) {
    const QString name = QStringLiteral("large.bin");
    ASSERT_FALSE(Made(ControllerFile(name), 200 * 1024 * 1024, 6).isEmpty());
    const QStringList before = QDir(HostDesktop).entryList(QDir::Files | QDir::Hidden);
    ASSERT_TRUE(DropOnHostScreen({ControllerFile(name)}));
    int row = -1;
    ASSERT_TRUE(TwoInstallations::waitUntil(
        [&] {
            // The user sees the bytes move: a share of the file, and it still going.
            const QStringList cells = TransferRow(Pair->controller(), name, &row);
            const int percent = cells.value(4).toInt();
            return cells.size() >= 6 && cells[2] == QLatin1String("Sent") && cells[5] == QLatin1String("Transferring") &&
                   percent > 0 && percent < 100;
        },
        120s))
        << Rows(Pair->controller());
    // The host's user sees it come as it comes.
    EXPECT_TRUE(TwoInstallations::waitUntil(
        [&] {
            const QStringList cells = TransferRow(Pair->host(), name);
            const int percent = cells.value(4).toInt();
            return cells.size() >= 6 && cells[2] == QLatin1String("Received") &&
                   cells[5] == QLatin1String("Transferring") && percent > 0 && percent < 100;
        },
        60s))
        << Rows(Pair->host());
    Installation& user = Pair->controller();
    ASSERT_TRUE(RaiseFileTransferWindow());
    ASSERT_TRUE(user.clickWidget(QStringLiteral("TransferTable.row%1").arg(row)));
    ASSERT_TRUE(user.clickWidget(QStringLiteral("CancelButton")));
    EXPECT_TRUE(TwoInstallations::waitUntil(
        [&] { return TransferRow(Pair->controller(), name).value(5) == QLatin1String("Cancelled"); }, 60s))
        << Rows(Pair->controller());
    // The host's window does not show it going on either.
    EXPECT_TRUE(TwoInstallations::waitUntil(
        [&] { return TransferRow(Pair->host(), name).value(5) == QLatin1String("Cancelled"); }, 60s))
        << Rows(Pair->host());
    EXPECT_TRUE(TwoInstallations::waitUntil(
        [&] { return QDir(HostDesktop).entryList(QDir::Files | QDir::Hidden) == before; }, 60s))
        << QDir(HostDesktop).entryList(QDir::Files | QDir::Hidden).join(',').toStdString();
}

}  // namespace
