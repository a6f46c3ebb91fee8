// The driver as the maker ships it: its package unpacked, its setup run against a spooler of the
// test's own, a document printed on the queue it made. The main program is this test's end of the
// pipe, recorded for its session as the program records itself.

#include "foundation/exe_version.h"
#include "foundation/ini_file.h"
#include "foundation/pipe_json.h"
#include "tests/support/file_helpers.h"
#include "tests/support/main_program_pipe_end.h"
#include "tests/support/poll_until.h"
#include "tests/support/private_cups.h"

#include <QDir>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString kQueue = QStringLiteral("DuvareDeridoVaderav");
const QString kReceived = QStringLiteral(R"({"command":"RECIVED"})");

class RemotePrinterDriver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(main.listening());
        ASSERT_TRUE(cups.started());
        ASSERT_EQ(cups.installRemotePrinterDriver(QStringLiteral(ZR_REMOTE_PRINTER_PACKAGE), main.root()), "");
    }

    // Whether the queue has no job left within the time, asked a few times a second.
    bool queueIdleWithin(std::chrono::milliseconds timeout) const {
        return PollUntil([&] { return cups.run(QStringLiteral("lpstat"), {QStringLiteral("-o"), kQueue}).output.empty(); },
                         [] { std::this_thread::sleep_for(200ms); }, timeout);
    }
    QStringList jobDocuments() const {
        return QDir(main.root() + QStringLiteral("/machine/RemotePrinter")).entryList(QDir::Files);
    }
    void recordMainProgram() {
        ASSERT_TRUE(QDir(main.root()).mkpath(QStringLiteral("machine")));
        IniFile(main.root() + QStringLiteral("/machine/ini_pid.ini"))
            .WriteString(QStringLiteral("PIDS"), QStringLiteral("1"), QString::number(::getpid()));
    }

    MainProgramPipeEnd main;
    PrivateCups cups{{QStringLiteral("ZANDREX_DATA_ROOT=") + main.root()}};
    QTemporaryDir documents;
};

TEST_F(RemotePrinterDriver, TheSetupInstallsTheCurrentPrinterProgramAndMakesTheDescribedQueue) {
    const std::string queue = cups.run(QStringLiteral("lpstat"), {QStringLiteral("-l"), QStringLiteral("-p"), kQueue}).output;
    EXPECT_NE(queue.find("Description: Duvare Derido Vaderav"), std::string::npos) << queue;
    EXPECT_NE(queue.find("enabled"), std::string::npos) << queue;
    const std::string device = cups.run(QStringLiteral("lpstat"), {QStringLiteral("-v"), kQueue}).output;
    EXPECT_NE(device.find("zandrexprint:/"), std::string::npos) << device;
    EXPECT_EQ(PF_GetVersionNumber(main.root() + QStringLiteral("/opt/Remote Printer/VARivozov")), 20200002);
    // The spooler runs a backend nobody else may read or run as root.
    const QFileInfo backend(cups.serverBinPath() + QStringLiteral("/backend/zandrexprint"));
    EXPECT_EQ(backend.permissions() & (QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther), 0);
    EXPECT_TRUE(backend.isExecutable());
}

TEST_F(RemotePrinterDriver, APrintedDocumentReachesTheMainProgramByteForByte) {
    recordMainProgram();
    QByteArray pdf("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n");
    for (int i = 0; i < 5000; ++i)
        pdf += QByteArray::number(i * 7919) + ' ';
    pdf += "\n%%EOF\n";
    const QString document = documents.filePath(QStringLiteral("letter.pdf"));
    ASSERT_TRUE(WriteWholeFile(document, pdf));
    ASSERT_GT(cups.print(kQueue, document), 0);

    const QStringList first = main.awaitCompanion(2, 60s);
    ASSERT_EQ(first.size(), 2) << cups.errorLog();
    EXPECT_EQ(first[0], QStringLiteral(R"({"command":"WHOIAM","clienttype":"ZRPRINT"})"));
    EXPECT_EQ(first[1], QStringLiteral(R"({"command":"SPOOLERSTART"})"));
    ASSERT_TRUE(main.tell(kReceived));
    const PipeJsonReader printLine(main.lineAfter(2, 30s));
    ASSERT_EQ(printLine.textOr("$.command"), QStringLiteral("PRINT"));
    const QString path = printLine.textOr("$.PATH");
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(main.root() + QStringLiteral("/machine/RemotePrinter")).absolutePath());
    EXPECT_EQ(ReadWholeFile(path), pdf);
    ASSERT_TRUE(main.tell(kReceived));
    EXPECT_EQ(main.lineAfter(3, 30s), QStringLiteral(R"({"command":"SPOOLEREND"})"));
    ASSERT_TRUE(main.tell(kReceived));
    EXPECT_TRUE(queueIdleWithin(60s));
    // The main program deletes the document once it has sent it; until then it waits.
    EXPECT_EQ(jobDocuments().size(), 1);
}

// No main program to take the job: it is cancelled, its document removed, and the queue stays
// ready for the next one (a failed backend would have stopped it).
TEST_F(RemotePrinterDriver, AJobNoMainProgramTakesIsCancelledAndTheQueueGoesOn) {
    const QString document = documents.filePath(QStringLiteral("a.pdf"));
    ASSERT_TRUE(WriteWholeFile(document, QByteArray("%PDF-1.4\n%%EOF\n")));
    ASSERT_GT(cups.print(kQueue, document), 0);
    EXPECT_TRUE(queueIdleWithin(60s));
    // The backend kept the document below the test's data root, then removed it.
    EXPECT_TRUE(QFileInfo(main.root() + QStringLiteral("/machine/RemotePrinter")).isDir()) << cups.errorLog();
    EXPECT_TRUE(jobDocuments().isEmpty());
    const std::string state = cups.run(QStringLiteral("lpstat"), {QStringLiteral("-p"), kQueue}).output;
    EXPECT_EQ(state.find("disabled"), std::string::npos) << state;
    const std::string completed =
        cups.run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), kQueue}).output;
    EXPECT_NE(completed.find(kQueue.toStdString()), std::string::npos) << completed;
}

}  // namespace
