#pragma once
// The main block probe (main_block_probe.cpp) as a test starts it: a process below a data root of
// the test's own, its routines answering as told, and the program log it writes there.

#include "tests/support/file_helpers.h"
#include "tests/support/line_child_process.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The texts one process wrote to the program log, in order.
inline QStringList LogTexts(const QString& root, qint64 pid) {
    const QString folder = root + QStringLiteral("/machine/Logs/");
    static const QRegularExpression line(
        QStringLiteral("^<\\w+> \\[(\\d+)\\|[^\\]]*\\]\\S* - \\d\\d:\\d\\d\\.\\d\\d\\.\\d\\d\\d - (.*)$"));
    QStringList texts;
    for (const QString& file : QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        QString text = QString::fromUtf8(ReadWholeFile(folder + file));
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        for (const QString& entry : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch match = line.match(entry);
            if (match.hasMatch() && match.captured(1).toLongLong() == pid)
                texts << match.captured(2);
        }
    }
    return texts;
}

// What else a probe is started with.
struct ProbeOptions {
    bool stay = false;
    // The probe that carries the main program's original file name: two of them are instances of
    // one program to each other.
    bool instance = false;
    QString question{};  // ZR_PROBE_QUESTION
    // The one screen the probe's offscreen display has.
    QSize screen{1280, 1024};
};

// Started with fork and exec (LineChildProcess), never through QProcess: the reason is in
// line_child_process.h; under the thread sanitizer a QProcess start even ended the test process.
class Probe {
public:
    Probe(const QString& root, const QStringList& arguments, const QString& routines, const ProbeOptions& options) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZANDREX_DATA_ROOT"), root);
        environment.insert(QStringLiteral("ZR_PROBE_ROUTINES"), routines);
        environment.insert(QStringLiteral("ZR_PROBE_STAY"), options.stay ? QStringLiteral("1") : QStringLiteral("0"));
        environment.insert(QStringLiteral("ZR_PROBE_QUESTION"), options.question);
        const QString screen = root + QStringLiteral("/probe_screen.json");
        WriteWholeFile(screen, QStringLiteral(R"({"screens": [{"name": "probe", "x": 0, "y": 0, "width": %1, "height": %2,
                                                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                                   .arg(options.screen.width())
                                   .arg(options.screen.height())
                                   .toUtf8());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screen);
        std::map<std::string, std::string> variables;
        for (const QString& name : environment.keys())
            variables[name.toStdString()] = environment.value(name).toStdString();
        std::vector<std::string> command{options.instance ? ZR_MAIN_INSTANCE_PROBE : ZR_MAIN_BLOCK_PROBE};
        for (const QString& argument : arguments)
            command.push_back(argument.toStdString());
        FProcess = std::make_unique<LineChildProcess>(command, variables, nullptr, LineChildProcess::EnvironmentBase::Empty);
        FPid = FProcess->pid();
    }
    Probe(const QString& root, const QStringList& arguments, const QString& routines, bool stay = false)
        : Probe(root, arguments, routines, ProbeOptions{.stay = stay}) {}

    // Its pid, also once it has ended (the program log names its lines by it).
    qint64 pid() const { return FPid; }
    bool started() const { return FPid > 0; }
    bool running() { return !FProcess->exited(); }
    void send(const QString& line) { FProcess->send(line.toStdString()); }
    // Waits for a line of output beginning with `start`, past the lines found before, and returns
    // it (empty after 30 s).
    QString waitForLine(const QString& start) {
        return QString::fromStdString(FProcess->waitLine(start.toStdString(), FScanned, std::chrono::seconds(30)));
    }
    // Waits for the end, its input left open; its exit code, -1 when it did not end normally.
    int finish() {
        const std::optional<int> code = FProcess->waitForExit(std::chrono::seconds(60));
        FProcess->waitForOutputEnd(std::chrono::seconds(5));
        return code.value_or(-1);
    }
    QStringList output() const {
        QStringList lines;
        for (const std::string& line : FProcess->lines())
            lines << QString::fromStdString(line).trimmed();
        return lines;
    }

private:
    std::unique_ptr<LineChildProcess> FProcess;
    qint64 FPid = 0;
    std::size_t FScanned = 0;
};

