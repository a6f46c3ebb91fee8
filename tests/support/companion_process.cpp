#include "tests/support/companion_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The lines of a record file, each ended by LF; a last line not yet ended is left out.
QStringList endedLines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
}

template <typename Done>
bool poll(Done done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

}  // namespace

CompanionProcess::CompanionProcess(CompanionStart start) : FWord(start.word), FRecordsFolder(start.recordsFolder) {
    FProgramPath = start.program;
    if (!start.folderName.isEmpty()) {
        const QString folder = QDir(start.recordsFolder).filePath(start.folderName);
        QDir().mkpath(folder);
        FProgramPath = QDir(folder).filePath(QStringLiteral("ZandrexRemote"));
        QFile::remove(FProgramPath);
        QFile::link(start.program, FProgramPath);
    }
    if (!QFileInfo(FProgramPath).isExecutable())
        return;
    start.environment.insert(QStringLiteral("ZR_COMPANION_RECORDS"), start.recordsFolder);
    start.environment.insert(QStringLiteral("ZR_COMPANION_SCRIPT"), start.script);
    std::map<std::string, std::string> environment;
    for (const QString& name : start.environment.keys())
        environment[name.toStdString()] = start.environment.value(name).toStdString();
    std::vector<std::string> command{FProgramPath.toStdString()};
    for (const QString& argument : start.arguments)
        command.push_back(argument.toStdString());
    const auto forward = [](const std::string& line) {
        const std::string text = line + "\n";
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    };
    FProcess = std::make_unique<LineChildProcess>(command, environment, forward,
                                                  LineChildProcess::EnvironmentBase::Empty);
    FPid = FProcess->pid();
}

CompanionProcess::~CompanionProcess() {
    if (!FProcess || FProcess->exited())
        return;
    if (!FProcess->terminate(3s))
        FProcess->kill();  // collected by its destructor
}

QString CompanionProcess::recordPath(const QString& suffix) const {
    return QDir(FRecordsFolder).filePath(QStringLiteral("%1-%2%3").arg(FWord).arg(FPid).arg(suffix));
}

QStringList CompanionProcess::receivedLines() const { return endedLines(readText(recordPath(QStringLiteral(".jsonl")))); }

QStringList CompanionProcess::recordedArguments() const { return endedLines(readText(recordPath(QStringLiteral(".args")))); }

QString CompanionProcess::log() const { return readText(recordPath(QStringLiteral(".log"))); }

bool CompanionProcess::waitForReceived(const std::function<bool(const QStringList&)>& done,
                                       std::chrono::milliseconds timeout) const {
    return poll([&] { return done(receivedLines()); }, timeout);
}

bool CompanionProcess::waitForReceivedLine(const QString& line, std::chrono::milliseconds timeout) const {
    return waitForReceived([&line](const QStringList& lines) { return lines.contains(line); }, timeout);
}

bool CompanionProcess::waitForLog(const QString& part, std::chrono::milliseconds timeout) const {
    return poll([&] { return log().contains(part); }, timeout);
}

std::optional<int> CompanionProcess::waitForExit(std::chrono::milliseconds timeout) {
    if (!FProcess)
        return -1;
    return FProcess->waitForExit(timeout);
}
