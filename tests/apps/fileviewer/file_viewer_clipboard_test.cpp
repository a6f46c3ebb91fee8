// The file-transfer viewer as the main program starts it, on an X server of its own, against a
// real pipe server that plays the main program; the clipboard is written and read by xclip, as
// any other program of the user's session would.

#include "platform/data_roots.h"
#include "platform/pipe_server.h"
#include "tests/support/finished_child_process.h"
#include "tests/support/line_child_process.h"
#include "tests/support/pipe_event_recorder.h"
#include "tests/support/poll_until.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/xvfb_display.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

class FileViewerClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDisplay.started());
        DataRoots::setDataRoot(FRoot.path());
        FServer = std::make_unique<PipeServer>(PipeServerOptions{
            .pipeName = QStringLiteral("clientremotepipeipworks%1").arg(::getpid()), .events = FEvents.serverEvents()});
        ASSERT_TRUE(FServer->listen()) << FServer->errorText().toStdString();
    }
    void TearDown() override {
        FCopier.reset();
        FViewer.reset();
        FServer.reset();
        DataRoots::setDataRoot(QString());
    }

    // Starts the viewer with the command line the main program gives it.
    void startViewer(bool share) {
        FViewer = std::make_unique<LineChildProcess>(
            std::vector<std::string>{ZR_FILE_VIEWER, "-language=English", "-pid=" + std::to_string(::getpid()),
                                     "-name=\"Zandrex Remote\"", "-rebbranded=0", "-CustomIcon=0", "-debug=1",
                                     share ? "-shareclipboard=1" : "-shareclipboard=0", "-multiuser=0"},
            environment());
        ASSERT_TRUE(FEvents.waitForConnection(0, 20s)) << "the viewer never connected";
        ASSERT_TRUE(FEvents.waitForLines(FEvents.connectionId(), 1, 20s)) << "the viewer never registered";
        FConnection = FEvents.connectionId();
        ASSERT_EQ(FEvents.lines(FConnection).value(0), QStringLiteral(R"({"command":"WHOIAM","clienttype":"CLIREW"})"));
    }

    std::map<std::string, std::string> environment() const {
        return {{"DISPLAY", FDisplay.name().toStdString()},
                {"QT_QPA_PLATFORM", "xcb"},
                {"ZANDREX_DATA_ROOT", FRoot.path().toStdString()}};
    }

    void tell(const QString& line) { ASSERT_TRUE(FServer->SendLine(FConnection, line).ok()); }

    // The user copies in another program (a text, or what `target` names): xclip holds the
    // selection until another program takes it.
    void copy(const QString& text, const char* target = nullptr) {
        const QString file = FRoot.filePath(QStringLiteral("copied-%1.txt").arg(++FCopies));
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
    QStringList reports() const { return FEvents.lines(FConnection).mid(1); }
    bool waitForReports(int count) { return FEvents.waitForLines(FConnection, count + 1, 15s); }

    static QString changed(const QString& text) {
        return QStringLiteral(R"({"command":"CLIPCHANGETXT","txt":"%1"})").arg(text);
    }

    XvfbDisplay FDisplay{640, 480};
    QTemporaryDir FRoot;
    PipeEventRecorder FEvents;
    std::unique_ptr<PipeServer> FServer;
    std::unique_ptr<LineChildProcess> FViewer;
    std::unique_ptr<LineChildProcess> FCopier;
    int FConnection = 0;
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
    FServer.reset();
    EXPECT_EQ(FViewer->waitForExit(15s), std::optional<int>(0));
}

TEST_F(FileViewerClipboardTest, WithoutTheMainProgramsPipeTheViewerGivesUp) {
    FServer.reset();
    FViewer = std::make_unique<LineChildProcess>(
        std::vector<std::string>{ZR_FILE_VIEWER, "-language=English", "-pid=" + std::to_string(::getpid()),
                                 "-shareclipboard=1"},
        environment());
    EXPECT_EQ(FViewer->waitForExit(30s), std::optional<int>(3));
}

}  // namespace
