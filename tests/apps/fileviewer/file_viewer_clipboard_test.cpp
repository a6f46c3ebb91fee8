// The file-transfer viewer as the main program starts it, on an X server of its own, against a
// real pipe server that plays the main program; the clipboard is written and read by xclip, as
// any other program of the user's session would.

#include "foundation/pipe_json.h"
#include "foundation/wire_path.h"
#include "tests/support/finished_child_process.h"
#include "tests/support/line_child_process.h"
#include "tests/support/main_program_pipe_end.h"
#include "tests/support/poll_until.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/xvfb_display.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

class FileViewerClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDisplay.started());
        ASSERT_TRUE(FMain.listening());
    }
    void TearDown() override {
        FCopier.reset();
        FViewer.reset();
    }

    // Starts the viewer with the command line the main program gives it.
    void startViewer(bool share) {
        FViewer = std::make_unique<LineChildProcess>(
            std::vector<std::string>{ZR_FILE_VIEWER, "-language=English", "-pid=" + std::to_string(::getpid()),
                                     "-name=\"Zandrex Remote\"", "-rebbranded=0", "-CustomIcon=0", "-debug=1",
                                     share ? "-shareclipboard=1" : "-shareclipboard=0", "-multiuser=0"},
            environment());
        ASSERT_EQ(FMain.awaitCompanion(1, 20s), QStringList{QStringLiteral(R"({"command":"WHOIAM","clienttype":"CLIREW"})")});
    }

    std::map<std::string, std::string> environment() const {
        return {{"DISPLAY", FDisplay.name().toStdString()},
                {"QT_QPA_PLATFORM", "xcb"},
                {"ZANDREX_DATA_ROOT", FMain.root().toStdString()}};
    }

    void tell(const QString& line) { ASSERT_TRUE(FMain.tell(line)); }

    // The user copies in another program (a text, or what `target` names): xclip holds the
    // selection until another program takes it.
    void copy(const QString& text, const char* target = nullptr) {
        const QString file = FMain.rootFile(QStringLiteral("copied-%1.txt").arg(++FCopies));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        out.close();
        // LineChildProcess takes the program by its path.
        std::vector<std::string> command{"/usr/bin/xclip", "-quiet", "-selection", "clipboard", "-i", file.toStdString()};
        if (target)
            command.insert(command.end(), {"-t", target});
        FCopier = std::make_unique<LineChildProcess>(command, environment());
    }

    // What a paste in any program of the display would get now (as text, or as `target`).
    QString pasted(const char* target = nullptr) const {
        std::vector<std::string> command{"xclip", "-o", "-selection", "clipboard"};
        if (target)
            command.insert(command.end(), {"-t", target});
        const FinishedChild run =
            RunChildToEnd(command, {.environment = {{"DISPLAY", FDisplay.name().toStdString()}}, .timeout = 10s});
        return run.exitCode == 0 ? QString::fromStdString(run.output) : QString();
    }
    bool waitUntilPasted(const QString& text) const {
        return PollUntil([&] { return pasted() == text; }, [] { std::this_thread::sleep_for(50ms); }, 15s);
    }

    // The lines the viewer sent after its registration.
    QStringList reports() const { return FMain.lines().mid(1); }
    bool waitForReports(int count) { return !FMain.lineAfter(count, 15s).isEmpty(); }

    static QString changed(const QString& text) {
        return QStringLiteral(R"({"command":"CLIPCHANGETXT","txt":"%1"})").arg(text);
    }

    XvfbDisplay FDisplay{640, 480};
    MainProgramPipeEnd FMain;
    std::unique_ptr<LineChildProcess> FViewer;
    std::unique_ptr<LineChildProcess> FCopier;
    int FCopies = 0;
};

TEST_F(FileViewerClipboardTest, APeersTextIsPastedEverywhereAndNeverSentBack) {
    startViewer(true);
    const QString peerText = QStringLiteral("Gr\u00fc\u00dfe \u20ac\nsecond line \U0001F600");
    tell(QStringLiteral(R"({"command":"SETCLIP","txt":"Gr\u00fc\u00dfe \u20ac\nsecond line \ud83d\ude00"})"));
    ASSERT_TRUE(waitUntilPasted(peerText)) << pasted().toStdString();
    EXPECT_EQ(pasted(), peerText) << "the viewer keeps the selection until something else takes it";

    // The user copies elsewhere: that alone goes to the main program, the peer's text never did.
    copy(QStringLiteral("copied by the user"));
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(reports(), QStringList{changed(QStringLiteral("copied by the user"))});

    // A second peer text takes the selection back from the other program, and still stays here.
    tell(QStringLiteral(R"({"command":"SETCLIP","txt":"again"})"));
    ASSERT_TRUE(waitUntilPasted(QStringLiteral("again")));
    copy(QStringLiteral("and once more"));
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(reports(), (QStringList{changed(QStringLiteral("copied by the user")), changed(QStringLiteral("and once more"))}));
}

TEST_F(FileViewerClipboardTest, OnlyTextsCopiedWhileSharingIsOnAreReported) {
    startViewer(false);
    copy(QStringLiteral("before sharing"));
    ASSERT_TRUE(waitUntilPasted(QStringLiteral("before sharing")));
    // Lines are carried out in order: once the marker is on the clipboard, sharing is on.
    tell(QStringLiteral(R"({"command":"SETSHCLIP","share":"1"})"));
    tell(QStringLiteral(R"({"command":"SETCLIP","txt":"marker on"})"));
    ASSERT_TRUE(waitUntilPasted(QStringLiteral("marker on")));
    copy(QStringLiteral("while sharing"));
    ASSERT_TRUE(waitForReports(1));
    tell(QStringLiteral(R"({"command":"SETSHCLIP","share":"0"})"));
    tell(QStringLiteral(R"({"command":"SETCLIP","txt":"marker off"})"));
    ASSERT_TRUE(waitUntilPasted(QStringLiteral("marker off")));
    copy(QStringLiteral("after sharing"));
    ASSERT_TRUE(waitUntilPasted(QStringLiteral("after sharing")));
    // A last round trip through the viewer: whatever it would have reported is in by then.
    tell(QStringLiteral(R"({"command":"SETCLIP","txt":"last"})"));
    ASSERT_TRUE(waitUntilPasted(QStringLiteral("last")));
    EXPECT_EQ(reports(), QStringList{changed(QStringLiteral("while sharing"))});
}

TEST_F(FileViewerClipboardTest, TheViewerEndsWhenTheMainProgramsPipeCloses) {
    startViewer(true);
    FMain.close();
    EXPECT_EQ(FViewer->waitForExit(15s), std::optional<int>(0));
}

TEST_F(FileViewerClipboardTest, WithoutTheMainProgramsPipeTheViewerGivesUp) {
    FMain.close();
    FViewer = std::make_unique<LineChildProcess>(
        std::vector<std::string>{ZR_FILE_VIEWER, "-language=English", "-pid=" + std::to_string(::getpid()),
                                 "-shareclipboard=1"},
        environment());
    EXPECT_EQ(FViewer->waitForExit(30s), std::optional<int>(3));
}

TEST_F(FileViewerClipboardTest, APeersFilesAreFetchedThenPastedAsFilesAndCopiedFilesAreReported) {
    startViewer(true);
    tell(QStringLiteral(R"({"command":"PREPARECLIPFILE","utilspath":"","peer":"987654321","files":[)"
                        R"({"idfile":"ID1","folder":"C:\\home\\p","filename":"arrived.txt","filesize":"5","type":"F","lastWRite":"t"}]})"));
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(reports().value(0),
              QStringLiteral(R"({"command":"RECLFI","peer":"987654321","completepath":"C:\\home\\p\\arrived.txt","filesize":"5"})"));

    // The transfer brings the file into a folder of this side; its end puts it on the clipboard.
    const QString folder = FMain.rootFile(QStringLiteral("clip"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile arrived(folder + QStringLiteral("/arrived.txt"));
    ASSERT_TRUE(arrived.open(QIODevice::WriteOnly));
    arrived.write("hello");
    arrived.close();
    PipeJson::Object event = PipeJson::command(QStringLiteral("FILETRANS"));
    for (const auto& [key, value] : std::vector<std::pair<std::string, QString>>{
             {"idfile", QStringLiteral("ID1")}, {"FileName", QStringLiteral("arrived.txt")},
             {"destination", LocalPathToWire(folder)}, {"progress", QStringLiteral("100")},
             {"control", QStringLiteral("987654321")}, {"operation", QStringLiteral("RECEIVE")},
             {"status", QStringLiteral("COMPLETED")}, {"filesize", QStringLiteral("5")},
             {"OnClipboard", QStringLiteral("1")}, {"DragDropFile", QStringLiteral("0")}})
        PipeJson::setText(event, key, value);
    tell(PipeJson::write(event));
    const QString uri = QUrl::fromLocalFile(arrived.fileName()).toString();
    ASSERT_TRUE(PollUntil([&] { return pasted("text/uri-list").trimmed() == uri; }, [] { std::this_thread::sleep_for(50ms); }, 15s))
        << pasted("text/uri-list").toStdString();
    EXPECT_EQ(pasted("x-special/gnome-copied-files"), QStringLiteral("copy\n") + uri);

    // The user copies a file in a file manager: the main program hears of it, not of the file above.
    const QString mine = FMain.rootFile(QStringLiteral("mine.bin"));
    QFile file(mine);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234, 'x'));
    file.close();
    copy(QUrl::fromLocalFile(mine).toString() + QStringLiteral("\r\n"), "text/uri-list");
    ASSERT_TRUE(waitForReports(2));
    const PipeJsonReader change(reports().value(1));
    EXPECT_EQ(change.textOr("$.command"), QStringLiteral("CLIPCHANGE"));
    EXPECT_EQ(change.childCount("$.files"), 1u);
    EXPECT_EQ(change.textOr("$.files[0].filename"), QStringLiteral("mine.bin"));
    EXPECT_EQ(change.textOr("$.files[0].Folder"), LocalPathToWire(FMain.root()));
    EXPECT_EQ(change.textOr("$.files[0].type"), QStringLiteral("F"));
    EXPECT_EQ(change.textOr("$.files[0].fSize"), QStringLiteral("1234"));
    EXPECT_EQ(reports().size(), 2);
}

}  // namespace
