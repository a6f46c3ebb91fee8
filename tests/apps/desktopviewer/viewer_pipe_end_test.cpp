#include "apps/desktopviewer/viewer_pipe_end.h"
#include "platform/data_roots.h"
#include "platform/pipe_client.h"
#include "tests/support/qt_pump_until.h"

#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <utility>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The main program's side: a client that reads only when the test drains it, so that the
// viewer's lines fill the pipe as a busy main program's would.
class ViewerPipeEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataRoots::setDataRoot(FRoot.path());
        ASSERT_TRUE(FEnd.listen(::getpid())) << FEnd.errorText().toStdString();
        ASSERT_TRUE(FMain.connect(FEnd.pipeName(), 10s)) << FMain.errorText().toStdString();
        // The viewer takes the connection as the main program's link once a line came from it.
        ASSERT_TRUE(FMain.sendLine(QStringLiteral("HELLO")).ok());
        ASSERT_TRUE(PumpQtUntil([this] { return !FLinesIn.isEmpty(); }, 10s));
    }
    void TearDown() override {
        FMain.disconnect();
        DataRoots::setDataRoot(QString());
    }

    // Sends lines until one is not taken: the pipe is full and its reader never read. Short lines
    // go out whole or not at all, so filling never leaves a line half sent.
    int fillUntilRefused() {
        for (int sent = 0; sent < 1'000'000; ++sent)
            if (!FEnd.Send(kLine))
                return sent;
        return -1;
    }
    // Reads everything that arrived; the lines read.
    QStringList drain() {
        QStringList read;
        FRead = &read;
        for (;;) {
            const int before = FPieces;
            FMain.doEvents(0ms);
            if (FPieces == before)
                break;
        }
        FRead = nullptr;
        return read;
    }

    const QString kLine = QString(100, QChar('v'));
    QTemporaryDir FRoot;
    QStringList FLinesIn;
    ViewerPipeEnd FEnd{{.lineIn = [this](const QString& line) { FLinesIn.append(line); }, .mainProgramGone = [] {}}};
    QStringList* FRead = nullptr;
    QString FPartial;
    int FPieces = 0;
    PipeClient FMain{{.delivery = PipeDelivery::CallingThread,
                      .events = {.dataIn = [this](const QString& text, bool eol) {
                          ++FPieces;
                          FPartial += text;
                          if (eol && FRead)
                              FRead->append(std::exchange(FPartial, QString()));
                      }}}};
};

}  // namespace

// A main program that never reads: the line is given up after the wait, and the viewer goes on.
TEST_F(ViewerPipeEndTest, AFullPipeNobodyReadsIsGivenUp) {
    const int taken = fillUntilRefused();
    EXPECT_GT(taken, 0);
    EXPECT_FALSE(FEnd.Send(QStringLiteral("still full"))) << "nobody read: the line is dropped";
}

// A sender waiting on a full pipe goes on when the main program reads: its line arrives whole,
// after every line sent before it.
TEST_F(ViewerPipeEndTest, ASenderWaitingOnAFullPipeGoesOnWhenTheMainProgramReads) {
    const int taken = fillUntilRefused();
    ASSERT_GT(taken, 0);
    std::future<bool> waiting = std::async(std::launch::async, [this] { return FEnd.Send(QStringLiteral("after the wait")); });
    QStringList read;
    while (waiting.wait_for(1ms) != std::future_status::ready)
        read += drain();
    EXPECT_TRUE(waiting.get());
    read += drain();
    ASSERT_FALSE(read.isEmpty());
    EXPECT_EQ(read.back(), QStringLiteral("after the wait"));
    EXPECT_EQ(read.size(), taken + 1) << "every line before it, then it";
}
