// The driver as the maker ships it: its package unpacked, its setup run against a spooler of the
// test's own, a document printed on the queue it made. The main program is this test's end of the
// pipe, recorded for its session as the program records itself.

#include "foundation/exe_version.h"
#include "foundation/ini_file.h"
#include "foundation/pipe_json.h"
#include "tests/support/file_helpers.h"
#include "tests/support/line_child_process.h"
#include "tests/support/main_program_pipe_end.h"
#include "tests/support/poll_until.h"
#include "tests/support/private_cups.h"
#include "tests/support/scoped_local_user.h"
#include "tests/support/test_programs.h"

#include <QCryptographicHash>
#include <QDir>
#include <gtest/gtest.h>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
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
    void recordMainProgram(qint64 pid = ::getpid()) {
        ASSERT_TRUE(QDir(main.root()).mkpath(QStringLiteral("machine")));
        IniFile(main.root() + QStringLiteral("/machine/ini_pid.ini"))
            .WriteString(QStringLiteral("PIDS"), QStringLiteral("1"), QString::number(pid));
    }
    QByteArray letter() const {
        QByteArray pdf("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n");
        for (int i = 0; i < 5000; ++i)
            pdf += QByteArray::number(i * 7919) + ' ';
        return pdf + "\n%%EOF\n";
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
    const QByteArray pdf = letter();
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

// The main program runs as the session's user, not as root like the spooler's backend: the
// document is handed to that user alone, and the main program of another user never sees it.
class RemotePrinterDriverForAUser : public RemotePrinterDriver {
protected:
    void SetUp() override {
        if (!user.made() || !other.made())
            GTEST_SKIP() << user.whyNot().toStdString();
        RemotePrinterDriver::SetUp();
        // The data root as a machine has it: the programs readable by every user, the temporary
        // folder shared like /tmp.
        ASSERT_TRUE(QFile::setPermissions(main.root(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                           QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                           QFileDevice::ReadOther | QFileDevice::ExeOther));
        ASSERT_TRUE(QDir(main.root()).mkpath(QStringLiteral("tmp")));
        ASSERT_EQ(::chmod(QFile::encodeName(main.root() + QStringLiteral("/tmp")).constData(), 01777), 0);
        userMain = std::make_unique<LineChildProcess>(
            std::vector<std::string>{"/usr/bin/setpriv", "--reuid=" + std::to_string(user.userId()),
                                     "--regid=" + std::to_string(user.groupId()), "--clear-groups",
                                     TestProgram("zr_remote_printer_main_end").toStdString()},
            std::map<std::string, std::string>{{"ZANDREX_DATA_ROOT", main.root().toStdString()}});
        const std::string listening = userMain->waitLine("LISTENING ", seen, 60s);
        ASSERT_FALSE(listening.empty()) << "the user's main program did not start";
        recordMainProgram(std::stoll(listening.substr(10)));
    }
    QString userFolder() const {
        return main.root() + QStringLiteral("/tmp/ZandrexRemotePrint-") + QString::number(user.userId());
    }
    // Whether `other` can open the file for reading.
    bool otherReads(const QString& path) const {
        const QByteArray name = QFile::encodeName(path);
        const char* raw = name.constData();
        return other.runAs([raw] {
            const int fd = ::open(raw, O_RDONLY);
            return fd >= 0 && ::close(fd) == 0;
        });
    }

    ScopedLocalUser user{"prt"};
    ScopedLocalUser other{"prx"};
    std::unique_ptr<LineChildProcess> userMain;
    std::size_t seen = 0;
};

TEST_F(RemotePrinterDriverForAUser, TheDocumentReachesThatUserAloneAndRootKeepsNoCopy) {
    const QByteArray pdf = letter();
    const QString document = documents.filePath(QStringLiteral("letter.pdf"));
    ASSERT_TRUE(WriteWholeFile(document, pdf));
    ASSERT_GT(cups.print(kQueue, document), 0);

    const std::string print = userMain->waitLine("PRINT ", seen, 90s);
    ASSERT_FALSE(print.empty()) << cups.errorLog();
    const std::string read = userMain->waitLine("", seen, 30s);
    EXPECT_EQ(read, "READ " + std::to_string(pdf.size()) + " " +
                        QCryptographicHash::hash(pdf, QCryptographicHash::Md5).toHex().toStdString());
    const QString path = QString::fromStdString(print.substr(6));
    EXPECT_EQ(QFileInfo(path).absolutePath(), userFolder());
    struct stat file {};
    struct stat folder {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &file), 0);
    ASSERT_EQ(::lstat(QFile::encodeName(userFolder()).constData(), &folder), 0);
    EXPECT_TRUE(S_ISREG(file.st_mode));
    EXPECT_EQ(file.st_uid, user.userId());
    EXPECT_EQ(file.st_mode & 07777, mode_t(0600));
    EXPECT_EQ(folder.st_uid, user.userId());
    EXPECT_EQ(folder.st_mode & 07777, mode_t(0700));
    EXPECT_FALSE(otherReads(path));
    EXPECT_TRUE(queueIdleWithin(60s));
    const std::vector<std::string> lines = userMain->linesStarting("LINE ");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], R"(LINE {"command":"SPOOLERSTART"})");
    EXPECT_EQ(lines[3], R"(LINE {"command":"SPOOLEREND"})");
    // Root's job folder keeps nothing once the user has the document.
    EXPECT_TRUE(jobDocuments().isEmpty());
}

// Another user put a folder of theirs under the user's folder name first: the document is not
// written there, the main program is told nothing, and the job is cancelled with no copy left.
TEST_F(RemotePrinterDriverForAUser, AFolderAnotherUserPlantedUnderTheNameGetsNothing) {
    const QByteArray planted = QFile::encodeName(userFolder());
    const char* raw = planted.constData();
    ASSERT_TRUE(other.runAs([raw] { return ::mkdir(raw, 0777) == 0 && ::chmod(raw, 0777) == 0; }));
    const QString document = documents.filePath(QStringLiteral("a.pdf"));
    ASSERT_TRUE(WriteWholeFile(document, letter()));
    ASSERT_GT(cups.print(kQueue, document), 0);
    EXPECT_TRUE(queueIdleWithin(90s));
    EXPECT_TRUE(QDir(userFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_TRUE(jobDocuments().isEmpty());
    EXPECT_TRUE(userMain->linesStarting("LINE ").empty());
    EXPECT_NE(cups.errorLog().find("is not ours alone"), std::string::npos) << cups.errorLog();
}

}  // namespace
