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

TEST_F(DesktopViewerEndTest, RecordsHelloAndMapsAThumbnailTheMainProgramCanRead) {
    CompanionProcess& viewer = startViewer(QStringLiteral("on HELLO updsst H-9 42\nafter 60000 exit"));
    auto link = makeLink();
    const QString pipeName = QStringLiteral("desktopviewerpipe%1").arg(viewer.pid());
    for (int i = 0; i < 200 && !link->connect(pipeName, 100ms); ++i)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(link->isConnected()) << viewer.log().toStdString();

    const QString hello = QStringLiteral(R"({"command":"HELLO","hostpassword":"ab/cd","THUMBNAIL_WIDTH":"4","THUMBNAIL_HEIGHT":"3"})");
    ASSERT_TRUE(link->sendLine(hello).ok());
    ASSERT_TRUE(waitForLines(*link, 1)) << viewer.log().toStdString();
    EXPECT_TRUE(viewer.waitForReceivedLine(hello));

    const PipeJsonReader request(FLines.first());
    EXPECT_EQ(request.textOr("$.command"), QStringLiteral("UPDSST"));
    EXPECT_EQ(request.textOr("$.id"), QStringLiteral("H-9"));
    EXPECT_EQ(request.textOr("$.time_passed"), QStringLiteral("42"));
    EXPECT_EQ(request.textOr("$.buff_size"), QStringLiteral("36"));
    const auto section = SharedMemorySection::openExisting(request.textOr("$.img_name"));
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(section->size(), 36);
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(section->data()[i], uint8_t(i % 251));
}

TEST_F(DesktopViewerEndTest, ClosesItsPipeWhenScripted) {
    CompanionProcess& viewer = startViewer(QStringLiteral("on GOFOGRD close"));
    bool closed = false;
    PipeClient link({.delivery = PipeDelivery::CallingThread, .events = {.disconnected = [&closed] { closed = true; }}});
    const QString pipeName = QStringLiteral("desktopviewerpipe%1").arg(viewer.pid());
    for (int i = 0; i < 200 && !link.connect(pipeName, 100ms); ++i)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(link.isConnected());
    ASSERT_TRUE(link.sendLine(QStringLiteral(R"({"command":"GOFOGRD"})")).ok());
    for (int i = 0; i < 250 && !closed; ++i)
        link.doEvents(20ms);
    EXPECT_TRUE(closed);
}

}  // namespace
