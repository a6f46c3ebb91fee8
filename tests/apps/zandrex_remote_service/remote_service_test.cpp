// The service stand-in as a service: installed and started through the local supervisor under a
// data root of the test's own, it starts the program (a probe that reports how it was started)
// with "-SERVICE" on the test's X display, serves its pipe with bare JSON objects, answers
// CLOSEAREMOTE with ACTDONE after ending its instances, and ends nothing of another installation.

#include "apps/zandrex_remote_service/installation_processes.h"
#include "platform/pipe_client.h"
#include "tests/support/file_helpers.h"
#include "tests/support/poll_until.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scoped_local_user.h"
#include "tests/support/service_test_folder.h"
#include "tests/support/spawned_child.h"
#include "tests/support/xvfb_display.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <csignal>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr auto kWait = 30s;

struct ProbeReport {
    uint32_t processId = 0;
    QString arguments;
    QString display;
    QString systemMark;
    QString userId;
};

bool Copy(const QString& from, const QString& to) {
    return QFile::copy(from, to) && QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                 QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                                 QFileDevice::ExeOther);
}

class RemoteServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Display.started());
        ProgramFolder = Folder.root() + QStringLiteral("/opt/ZandrexRemote");
        ASSERT_TRUE(QDir().mkpath(ProgramFolder));
        ASSERT_TRUE(Copy(qEnvironmentVariable("ZR_BUILD_BIN") + QStringLiteral("/ZandrexRemoteService"), servicePath()));
        ASSERT_TRUE(Copy(TestProgram("zr_service_program_probe"), programPath()));
        Reports = Folder.reportFolder();
        ASSERT_TRUE(QDir().mkpath(Folder.root() + QStringLiteral("/machine")));
        // Root's own configuration names the display and its user: without logind, nothing else may.
        ASSERT_TRUE(WriteWholeFile(Folder.root() + QStringLiteral("/machine/service.ini"),
                                   "[Service]\nDisplay=" + Display.name().toUtf8() + "\nUser=root\n"));
        ASSERT_TRUE(QFile::setPermissions(Folder.root() + QStringLiteral("/machine/service.ini"),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    }
    void TearDown() override {
        Folder.supervisor().stop(QStringLiteral("ZandrexService"));
        if (const auto record = Folder.record(QStringLiteral("ZandrexService")); record && record->processId != 0) {
            const std::optional<ProcessEntry> process = ReadProcess(record->processId);
            if (process && (process->zombie || process->fullPath == servicePath()))
                WaitOrKill(record->processId);
        }
        for (const ProbeReport& report : reports())
            WaitOrKill(report.processId);
    }

    // Ended (given a moment after a stop) and collected when it became ours.
    void WaitOrKill(uint32_t processId) {
        const std::optional<ProcessEntry> process = ReadProcess(processId);
        if (process && !process->zombie && (process->fullPath == servicePath() || process->fullPath == programPath()))
            ::kill(pid_t(processId), SIGKILL);
        ::waitpid(pid_t(processId), nullptr, 0);
    }

    QString servicePath() const { return ProgramFolder + QStringLiteral("/ZandrexRemoteService"); }
    QString programPath() const { return ProgramFolder + QStringLiteral("/ZandrexRemote"); }
    QString machineFolder() const { return Folder.root() + QStringLiteral("/machine"); }
    QString serviceLog() const { return QString::fromUtf8(ReadWholeFile(Folder.root() + QStringLiteral("/machine/ZandrexService.log"))); }

    void installAndStart() {
        const QString binary = u'"' + servicePath() + u'"';
        ASSERT_EQ(Folder.supervisor().install({QStringLiteral("ZandrexService"), QStringLiteral("ZandrexRemoteService"), binary, {}}), 0u);
        ASSERT_EQ(Folder.supervisor().start(QStringLiteral("ZandrexService")), 0u);
    }

    QList<ProbeReport> reports() const {
        QList<ProbeReport> found;
        for (const QString& name : QDir(Reports).entryList(QDir::Files)) {
            const QStringList lines = QString::fromUtf8(ReadWholeFile(Reports + u'/' + name)).split(u'\n');
            if (lines.size() >= 4)
                found << ProbeReport{name.toUInt(), lines[0], lines[1], lines[2], lines[3]};
        }
        return found;
    }

    // The next report beyond `known` reports; none when no new one came in time.
    std::optional<ProbeReport> nextReport(qsizetype known) const {
        std::optional<ProbeReport> next;
        PollUntil([&] {
            const QList<ProbeReport> now = reports();
            if (now.size() > known) {
                next = now.back();
                for (const ProbeReport& report : now)
                    if (report.processId > next->processId)
                        next = report;
            }
            return next.has_value();
        }, [] { std::this_thread::sleep_for(20ms); }, kWait);
        return next;
    }

    bool connectPipe() {
        return PollUntil([&] { return Pipe.connect(QStringLiteral("remotepipeservice"), 1s); },
                         [] { std::this_thread::sleep_for(50ms); }, kWait);
    }

    bool waitForLine(const QString& line) {
        return PollUntil([&] {
            QMutexLocker lock(&LinesLock);
            return Lines.contains(line);
        }, [] { std::this_thread::sleep_for(20ms); }, kWait);
    }

    XvfbDisplay Display{320, 240};
    ServiceTestFolder Folder;
    QString ProgramFolder;
    QString Reports;
    QMutex LinesLock;
    QStringList Lines;  // guarded by LinesLock
    PipeClient Pipe{{.lineEnd = QString(), .events = {.dataIn = [this](const QString& text, bool eol) {
                         if (!eol)
                             return;
                         QMutexLocker lock(&LinesLock);
                         Lines << text;
                     }}}};
};

TEST_F(RemoteServiceTest, StartsTheProgramInTheSessionAndClosesItOnRequest) {
    installAndStart();
    const std::optional<ProbeReport> first = nextReport(0);
    ASSERT_TRUE(first) << serviceLog().toStdString();
    EXPECT_EQ(first->arguments, "-SERVICE");
    EXPECT_EQ(first->display, Display.name());
    EXPECT_EQ(first->systemMark, "") << "the system-account mark stays with the service";
    EXPECT_EQ(first->userId, "0") << "the user service.ini names";
    EXPECT_TRUE(RunsInstallationProgram(first->processId, {programPath(), Folder.root()}));

    ASSERT_TRUE(connectPipe()) << Pipe.errorText().toStdString();
    // Bare objects, no line end, cut mid-object, a malformed one among them.
    ASSERT_TRUE(Pipe.sendLine(QStringLiteral(R"({"command":}{"command":"MUTLIUSER","sta)")).ok());
    ASSERT_TRUE(Pipe.sendLine(QStringLiteral(R"(te":"1"}{"command":"CLOSEAREMOTE","pid":"%1"})").arg(::getpid())).ok());
    ASSERT_TRUE(waitForLine(QStringLiteral(R"({"command":"ACTDONE"})"))) << serviceLog().toStdString();
    EXPECT_TRUE(WaitUntilEnded(first->processId)) << "CLOSEAREMOTE ends the instances first";
    EXPECT_TRUE(serviceLog().contains("[RemoteService.DataIn] skipped: malformed object")) << serviceLog().toStdString();

    const qsizetype known = reports().size();
    ASSERT_TRUE(Pipe.sendLine(QStringLiteral(R"({"command":"STARTINSESSION","session":"%1"})").arg(Display.number() + 1)).ok());
    const std::optional<ProbeReport> second = nextReport(known);
    ASSERT_TRUE(second) << serviceLog().toStdString();
    EXPECT_EQ(second->arguments, "-SERVICE -MULTIUSER") << "the mode recorded for the next starts";
    EXPECT_EQ(second->display, Display.name());
}

TEST_F(RemoteServiceTest, EndsOnlyThisInstallationsProcesses) {
    // The same program file in another folder: another installation's copy.
    const QString otherProgram = Folder.root() + QStringLiteral("/other/ZandrexRemote");
    ASSERT_TRUE(QDir().mkpath(Folder.root() + QStringLiteral("/other")));
    ASSERT_TRUE(Copy(programPath(), otherProgram));
    const QString foreignReports = Folder.root() + QStringLiteral("/foreign");
    ASSERT_TRUE(QDir().mkpath(foreignReports));
    const ScopedEnvironment reportsElsewhere("ZR_PROBE_REPORTS", foreignReports.toStdString());
    std::optional<SpawnedChild> other;
    {
        const ScopedEnvironment sameRoot("ZANDREX_DATA_ROOT", Folder.root().toStdString());
        other.emplace(otherProgram, QStringList{QStringLiteral("-SERVICE")}, Display.name().toUtf8());
    }
    // This installation's program file under another data root.
    std::optional<SpawnedChild> otherRoot;
    {
        const ScopedEnvironment elsewhere("ZANDREX_DATA_ROOT", (Folder.root() + QStringLiteral("/elsewhere")).toStdString());
        otherRoot.emplace(programPath(), QStringList{QStringLiteral("-SERVICE")}, Display.name().toUtf8());
    }
    ASSERT_TRUE(other->started() && otherRoot->started());
    ASSERT_TRUE(PollUntil([&] { return QDir(foreignReports).entryList(QDir::Files).size() == 2; },
                          [] { std::this_thread::sleep_for(20ms); }, kWait));

    installAndStart();
    const std::optional<ProbeReport> first = nextReport(0);
    ASSERT_TRUE(first) << serviceLog().toStdString();
    ASSERT_TRUE(connectPipe()) << Pipe.errorText().toStdString();
    const QString session = QString::number(Display.number() + 1);
    for (const uint32_t foreign : {other->id(), otherRoot->id()}) {
        ASSERT_TRUE(Pipe.sendLine(QStringLiteral(R"({"command":"STARTINSESSION","killpid":"%1","session":"%2"})").arg(foreign).arg(session)).ok());
    }
    ASSERT_TRUE(Pipe.sendLine(QStringLiteral(R"({"command":"STARTINSESSION","killpid":"%1","session":"%2"})").arg(first->processId).arg(session)).ok());
    EXPECT_TRUE(WaitUntilEnded(first->processId)) << serviceLog().toStdString();
    ASSERT_TRUE(PollUntil([&] { return reports().size() >= 4; }, [] { std::this_thread::sleep_for(20ms); }, kWait))
        << "each STARTINSESSION starts the program again";
    for (const uint32_t foreign : {other->id(), otherRoot->id()}) {
        const std::optional<ProcessEntry> process = ReadProcess(foreign);
        EXPECT_TRUE(process && !process->zombie) << "process " << foreign << " is not this installation's";
    }
    EXPECT_EQ(serviceLog().count("left running"), 2) << serviceLog().toStdString();
}

TEST_F(RemoteServiceTest, HostileBytesAreSkippedAndTheServiceGoesOn) {
    installAndStart();
    ASSERT_TRUE(nextReport(0)) << serviceLog().toStdString();
    ASSERT_TRUE(connectPipe()) << Pipe.errorText().toStdString();
    // Random bytes, stray closers, an object far beyond the reader's limit, unknown commands and
    // values of the wrong kind, then one good command.
    const QByteArray noise = SeededRandomBytes(200000, 74);
    ASSERT_TRUE(Pipe.sendLine(QString::fromLatin1(noise).remove(u'{')).ok());
    ASSERT_TRUE(Pipe.sendLine(QStringLiteral("}}]]\"\"")).ok());
    ASSERT_TRUE(Pipe.sendLine(QStringLiteral("{\"command\":\"") + QString(200000, u'x') + QStringLiteral("\"}")).ok());
    ASSERT_TRUE(Pipe.sendLine(QStringLiteral(R"({"command":"REBOOT"}{"command":"STARTINSESSION","session":7}{"command":"MUTLIUSER","state":1})")).ok());
    ASSERT_TRUE(Pipe.sendLine(QStringLiteral(R"({"command":"CLOSEAREMOTE","pid":"1"})")).ok());
    ASSERT_TRUE(waitForLine(QStringLiteral(R"({"command":"ACTDONE"})"))) << serviceLog().toStdString();
    EXPECT_EQ(serviceLog().count("[RemoteService.Command] refused"), 3) << serviceLog().toStdString();
}

TEST_F(RemoteServiceTest, AUserEndsOnlyItsOwnProcessesOfTheInstallation) {
    const ScopedEnvironment sameRoot("ZANDREX_DATA_ROOT", Folder.root().toStdString());
    const ScopedEnvironment reports("ZR_PROBE_REPORTS", Reports.toStdString());
    SpawnedChild rootsCopy(programPath(), {QStringLiteral("-SERVICE")}, Display.name().toUtf8());
    ASSERT_TRUE(rootsCopy.started());
    ASSERT_TRUE(PollUntil([&] { return RunsInstallationProgram(rootsCopy.id(), {programPath(), Folder.root()}); },
                          [] { std::this_thread::sleep_for(20ms); }, kWait));
    QString whyNot;
    EXPECT_FALSE(MayEndForRequester(rootsCopy.id(), 4321, {programPath(), Folder.root()}, whyNot));
    EXPECT_TRUE(whyNot.contains("does not belong to uid 4321")) << whyNot.toStdString();
    EXPECT_TRUE(MayEndForRequester(rootsCopy.id(), 0, {programPath(), Folder.root()}, whyNot)) << "root may end any of them";
    EXPECT_FALSE(MayEndForRequester(uint32_t(::getpid()), 0, {programPath(), Folder.root()}, whyNot))
        << "not the installation's program";
}

TEST_F(RemoteServiceTest, ALogLinkAnotherUserPlantedIsNotFollowed) {
    const ScopedLocalUser attacker("lg");
    if (!attacker.made())
        GTEST_SKIP() << attacker.whyNot().toStdString();
    // The machine folder as the issue found it: everybody may write.
    ASSERT_TRUE(QFile::setPermissions(machineFolder(), QFileDevice::Permissions(0x7777)));
    const QString victim = Folder.root() + QStringLiteral("/victim");
    ASSERT_TRUE(WriteWholeFile(victim, "root's own\n"));
    const QByteArray target = QFile::encodeName(victim);
    const QByteArray link = QFile::encodeName(machineFolder() + QStringLiteral("/ZandrexService.log"));
    ASSERT_TRUE(attacker.runAs([&] { return ::symlink(target.constData(), link.constData()) == 0; }));

    installAndStart();
    ASSERT_TRUE(nextReport(0)) << "the service works on without its log file";
    EXPECT_EQ(ReadWholeFile(victim), "root's own\n");
    EXPECT_TRUE(QFileInfo(QFile::decodeName(link)).isSymLink()) << "left as it was";
}

TEST_F(RemoteServiceTest, ARefusedCommandIsLoggedOnOneLineEscapedAndCapped) {
    installAndStart();
    ASSERT_TRUE(nextReport(0)) << serviceLog().toStdString();
    ASSERT_TRUE(connectPipe()) << Pipe.errorText().toStdString();
    // A command that would forge a line of the log, then 10,000 characters.
    const QString forged = QStringLiteral("2026-01-01T00:00:00.000 [RemoteService.Start] started process 1 for root in session 1");
    const QString command = QStringLiteral("\a\r\n") + forged + QStringLiteral("\n\u202e") + QString(10000, u'A');
    const QByteArray object = QJsonDocument(QJsonObject{{QStringLiteral("command"), command}}).toJson(QJsonDocument::Compact);
    ASSERT_TRUE(Pipe.sendLine(QString::fromUtf8(object) + QStringLiteral(R"({"command":"CLOSEAREMOTE","pid":"1"})")).ok());
    ASSERT_TRUE(waitForLine(QStringLiteral(R"({"command":"ACTDONE"})"))) << serviceLog().toStdString();

    const QStringList lines = serviceLog().split(u'\n', Qt::SkipEmptyParts);
    const auto refusal = std::find_if(lines.begin(), lines.end(), [](const QString& line) { return line.contains(QStringLiteral("refused: unknown command")); });
    ASSERT_NE(refusal, lines.end()) << serviceLog().toStdString();
    EXPECT_TRUE(refusal->contains(QStringLiteral("\"\\x07\\x0d\\x0a2026-01-01T00:00:00.000 [RemoteServ"))) << refusal->toStdString();
    EXPECT_LT(refusal->size(), 200) << "64 characters of the command at most";
    for (const QString& line : lines)
        EXPECT_FALSE(line.startsWith(forged.left(10))) << line.toStdString();
    EXPECT_FALSE(serviceLog().contains(u'\a'));
}

}  // namespace
