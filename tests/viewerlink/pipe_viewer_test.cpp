// TPipeViewer's sends to a viewer that stops reading: a full pipe is waited on for the pipe's
// time-out and then counts as a failed write, logged; a viewer that reads again meanwhile gets the
// line.

#include "platform/data_roots.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/silent_pipe_server.h"
#include "viewerlink/pipe_viewer.h"

#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

TEST(PipeViewer, AFullPipeIsWaitedOnForTheTimeOutThenCountsAsAFailedWrite) {
    QTemporaryDir root;
    DataRoots::setDataRoot(root.path());
    ProgramLogCapture log;
    TPipeViewer viewer(QStringLiteral("123456789"), QString(), 0, PipeViewerEvents{});
    viewer.setPid(uint32_t(::getpid()));
    SilentPipeServer server(viewer.pipeName());
    ASSERT_TRUE(server.listening());
    ASSERT_TRUE(viewer.TryToConnect());
    ASSERT_TRUE(server.accept());

    // The viewer reads nothing: the sends fill the pipe until one waits out the time-out.
    const QString line(100, QChar('v'));
    int sent = 0;
    while (sent < 1'000'000 && viewer.SendLine(line))
        ++sent;
    ASSERT_LT(sent, 1'000'000);
    EXPECT_TRUE(log.text().contains(QStringLiteral("[TPipeViewer.SendLine] 123456789 operation would block"))) << log.text().toStdString();
    EXPECT_TRUE(viewer.connected()) << "a full pipe is no broken one";

    // It reads again while a send waits: that send goes through.
    std::thread reader([&server] {
        std::this_thread::sleep_for(200ms);  // lets the send start waiting first
        server.readAll();
    });
    EXPECT_TRUE(viewer.SendLine(line));
    reader.join();
    viewer.disconnect();
    DataRoots::setDataRoot(QString());
}

}  // namespace
