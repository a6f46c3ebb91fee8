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
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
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
    // The same drag let go at `target` on the controller's screen.
    bool DropAt(QPoint target, const QStringList& files) {
        Installation& user = Pair->controller();
        // The drag starts in the screen's bottom-right corner, below and beside the viewer's window.
        const QSize screen = user.screen().size();
        const int kDragSourceX = screen.width() - 100;
        const int kDragSourceY = screen.height() - 100;
        std::vector<std::string> command{ZR_FILE_DRAG_SOURCE, std::to_string(kDragSourceX), std::to_string(kDragSourceY)};
        for (const QString& file : files)
            command.push_back(file.toStdString());
        LineChildProcess source(command, {{"DISPLAY", user.display().toStdString()}, {"QT_QPA_PLATFORM", "xcb"}});
        std::size_t from = 0;
        if (source.waitLine("shown", from, 30s).empty()) {
            ADD_FAILURE() << "the drag source did not show";
            return false;
        }
        const auto at = [](int x, int y) { return std::vector<std::string>{"mousemove", std::to_string(x), std::to_string(y)}; };
        std::vector<std::string> drag{"xdotool"};
        const auto add = [&](const std::vector<std::string>& words) { drag.insert(drag.end(), words.begin(), words.end()); };
        add(at(kDragSourceX + 40, kDragSourceY + 40));
        add({"sleep", "0.3", "mousedown", "1", "sleep", "0.3"});
        // Several steps, each given time: the drag protocol's messages go back and forth on each.
        for (int step = 1; step <= 6; ++step)
            add(at(kDragSourceX + 40 + (target.x() - kDragSourceX - 40) * step / 6,
                   kDragSourceY + 40 + (target.y() - kDragSourceY - 40) * step / 6));
        add({"sleep", "0.5"});
        add(at(target.x() + 3, target.y() + 3));
        add({"sleep", "0.8", "mouseup", "1"});
        const FinishedChild run =
            RunChildToEnd(drag, {.environment = {{"DISPLAY", user.display().toStdString()}}, .timeout = 60s});
        if (run.exitCode != 0) {
            ADD_FAILURE() << "xdotool: " << run.errors;
            return false;
        }
        // The drag ends once released (X's protocol leaves the action the source hears of to the
        // target's toolkit: what the viewer did is read off the host's files).
        const std::string answer = source.waitLine("", from, 60s);
        EXPECT_FALSE(answer.empty()) << "the drag did not end";
        return !answer.empty();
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
    // A drag the viewer never saw (the host was never asked where the drop went: seen on a loaded
    // machine, where the drag source had not begun its drag before the pointer moved on) is made
    // again once.
    void DropAndAnswer(const QString& name, const QByteArray& content, const QString& button) {
        ASSERT_TRUE(Write(ControllerFile(name), content));
        const auto asked = [&] {
            return TwoInstallations::waitUntil([&] { return Pair->controller().shownWidget(button).has_value(); }, 45s);
        };
        ASSERT_TRUE(DropOnHostScreen({ControllerFile(name)}));
        if (!asked()) {
            std::cerr << "the viewer showed no question after the drag of " << name.toStdString() << "; dragged again\n";
            ASSERT_TRUE(DropOnHostScreen({ControllerFile(name)}));
            ASSERT_TRUE(asked()) << "no question about " << name.toStdString();
        }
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
        EXPECT_TRUE(TwoInstallations::waitUntil([&] { return Read(copy) == bytes; }, 120s)) << copy.toStdString();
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
