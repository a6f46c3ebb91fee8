#include "foundation/pipe_json.h"
#include "platform/pipe_client.h"
#include "platform/shared_memory_section.h"
#include "tests/apps/companion/main_program_pipe.h"

#include <thread>

using namespace std::chrono_literals;

namespace {

// The main program's link to a desktop viewer: the viewer serves the pipe, the link connects.
class DesktopViewerEndTest : public MainProgramPipeTest {
protected:
    CompanionProcess& startViewer(const QString& script) {
        return startCompanion(QStringLiteral("DESKVIEWER"), QStringLiteral("ZandrexRemoteControlViewer"),
                              {QStringLiteral("-id=111"), QStringLiteral("-idhost=222"), QStringLiteral("-language=English"),
                               QStringLiteral("-pid=") + mainPid(), QStringLiteral("-name=\"Zandrex Remote\"")},
                              script);
    }

    std::unique_ptr<PipeClient> makeLink() {
        return std::make_unique<PipeClient>(PipeClientOptions{
            .delivery = PipeDelivery::CallingThread,
            .events = {.dataIn = [this](const QString& text, bool eol) {
                FPending += text;
                if (eol)
                    FLines << std::exchange(FPending, QString());
            }}});
    }

    // Connects to the viewer's pipe, waiting up to 10 s for it to appear.
    static bool connectTo(PipeClient& link, const CompanionProcess& viewer) {
        const QString pipeName = QStringLiteral("desktopviewerpipe%1").arg(viewer.pid());
        for (int i = 0; i < 200 && !link.connect(pipeName, 100ms); ++i)
            std::this_thread::sleep_for(50ms);
        return link.isConnected();
    }

    bool waitForLines(PipeClient& link, int count) {
        for (int i = 0; i < 250 && FLines.size() < count; ++i)
            link.doEvents(20ms);
        return FLines.size() >= count;
    }

    QStringList FLines;
    QString FPending;
};

TEST_F(DesktopViewerEndTest, DelayedPipeAppearsAfterItsDelay) {
    CompanionProcess& viewer = startViewer(QStringLiteral("delay-listen 3000"));
    const QString pipeName = QStringLiteral("desktopviewerpipe%1").arg(viewer.pid());
    const auto started = std::chrono::steady_clock::now();
    auto link = makeLink();
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(link->connect(pipeName, 100ms));
    while (!link->connect(pipeName, 100ms) && std::chrono::steady_clock::now() - started < 20s)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(link->isConnected());
    EXPECT_GE(std::chrono::steady_clock::now() - started, 2900ms);
}

TEST_F(DesktopViewerEndTest, NeverListeningViewerHasNoPipe) {
    CompanionProcess& viewer = startViewer(QStringLiteral("never-listen"));
    ASSERT_TRUE(viewer.waitForLog(QStringLiteral("[companion] never listening")));
    auto link = makeLink();
    EXPECT_FALSE(link->connect(QStringLiteral("desktopviewerpipe%1").arg(viewer.pid()), 100ms));
}

TEST_F(DesktopViewerEndTest, RecordsHelloAndMapsAThumbnailTheMainProgramCanRead) {
    // The full size of the HELLO, then a section shorter than its request says (a lying viewer).
    CompanionProcess& viewer = startViewer(QStringLiteral("on HELLO updsst H-9 42\non SHORT updsst H-9 43 10"));
    auto link = makeLink();
    ASSERT_TRUE(connectTo(*link, viewer)) << viewer.log().toStdString();

    const QString hello = QStringLiteral(R"({"command":"HELLO","hostpassword":"ab/cd","THUMBNAIL_WIDTH":"4","THUMBNAIL_HEIGHT":"3"})");
    ASSERT_TRUE(link->sendLine(hello).ok());
    ASSERT_TRUE(link->sendLine(QStringLiteral(R"({"command":"SHORT"})")).ok());
    ASSERT_TRUE(waitForLines(*link, 2)) << viewer.log().toStdString();
    EXPECT_TRUE(viewer.waitForReceivedLine(hello));

    const struct {
        QString seconds;
        int bytes;
    } expected[] = {{QStringLiteral("42"), 36}, {QStringLiteral("43"), 10}};
    for (int n = 0; n < 2; ++n) {
        const PipeJsonReader request(FLines[n]);
        EXPECT_EQ(request.textOr("$.command"), QStringLiteral("UPDSST"));
        EXPECT_EQ(request.textOr("$.id"), QStringLiteral("H-9"));
        EXPECT_EQ(request.textOr("$.time_passed"), expected[n].seconds);
        EXPECT_EQ(request.textOr("$.img_width"), QStringLiteral("4"));
        EXPECT_EQ(request.textOr("$.img_height"), QStringLiteral("3"));
        EXPECT_EQ(request.textOr("$.buff_size"), QString::number(expected[n].bytes));
        const auto section = SharedMemorySection::openExisting(request.textOr("$.img_name"));
        ASSERT_NE(section, nullptr);
        ASSERT_EQ(section->size(), expected[n].bytes);
        for (int i = 0; i < expected[n].bytes; ++i)
            EXPECT_EQ(section->data()[i], uint8_t(i % 251));
    }
}

TEST_F(DesktopViewerEndTest, RemovesItsThumbnailsWhenItEnds) {
    QString name;
    {
        CompanionProcess& viewer = startViewer(QStringLiteral("on HELLO updsst H 1\non BYE exit"));
        auto link = makeLink();
        ASSERT_TRUE(connectTo(*link, viewer));
        ASSERT_TRUE(link->sendLine(QStringLiteral(R"({"command":"HELLO","THUMBNAIL_WIDTH":"2","THUMBNAIL_HEIGHT":"2"})")).ok());
        ASSERT_TRUE(waitForLines(*link, 1));
        name = PipeJsonReader(FLines.first()).textOr("$.img_name");
        ASSERT_NE(SharedMemorySection::openExisting(name), nullptr);
        ASSERT_TRUE(link->sendLine(QStringLiteral(R"({"command":"BYE"})")).ok());
        EXPECT_EQ(viewer.waitForExit(), 0);
    }
    EXPECT_EQ(SharedMemorySection::openExisting(name), nullptr);
}

TEST_F(DesktopViewerEndTest, ClosesItsPipeWhenScripted) {
    CompanionProcess& viewer = startViewer(QStringLiteral("on GOFOGRD close"));
    bool closed = false;
    PipeClient link({.delivery = PipeDelivery::CallingThread, .events = {.disconnected = [&closed] { closed = true; }}});
    ASSERT_TRUE(connectTo(link, viewer));
    ASSERT_TRUE(link.sendLine(QStringLiteral(R"({"command":"GOFOGRD"})")).ok());
    for (int i = 0; i < 250 && !closed; ++i)
        link.doEvents(20ms);
    EXPECT_TRUE(closed);
}

// With no pipe of its own to read, the viewer end waits for its link's lines and its timers: a
// line is answered, and a timer runs while nothing arrives.
TEST_F(DesktopViewerEndTest, AnswersItsLinesAndRunsItsTimersWhileNothingArrives) {
    CompanionProcess& viewer = startViewer(
        QStringLiteral("on PING send {\"command\":\"PONG\"}\nafter 500 send {\"command\":\"TICK\"}"));
    auto link = makeLink();
    ASSERT_TRUE(connectTo(*link, viewer)) << viewer.log().toStdString();
    ASSERT_TRUE(link->sendLine(QStringLiteral(R"({"command":"PING"})")).ok());
    ASSERT_TRUE(waitForLines(*link, 2)) << viewer.log().toStdString();
    QStringList verbs;
    for (const QString& line : FLines)
        verbs << PipeJsonReader(line).textOr("$.command");
    verbs.sort();
    EXPECT_EQ(verbs, (QStringList{QStringLiteral("PONG"), QStringLiteral("TICK")}));
}

}  // namespace
