#pragma once
// The main block probe (main_block_probe.cpp) as a test starts it: a process below a data root of
// the test's own, its routines answering as told, and the program log it writes there.

#include "tests/support/file_helpers.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <chrono>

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
};

class Probe {
public:
    Probe(const QString& root, const QStringList& arguments, const QString& routines, const ProbeOptions& options) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZANDREX_DATA_ROOT"), root);
        environment.insert(QStringLiteral("ZR_PROBE_ROUTINES"), routines);
        environment.insert(QStringLiteral("ZR_PROBE_STAY"), options.stay ? QStringLiteral("1") : QStringLiteral("0"));
        environment.insert(QStringLiteral("ZR_PROBE_QUESTION"), options.question);
        FProcess.setProcessEnvironment(environment);
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(options.instance ? QStringLiteral(ZR_MAIN_INSTANCE_PROBE) : QStringLiteral(ZR_MAIN_BLOCK_PROBE),
                       arguments);
    }
    Probe(const QString& root, const QStringList& arguments, const QString& routines, bool stay = false)
        : Probe(root, arguments, routines, ProbeOptions{.stay = stay}) {}
    ~Probe() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(10000);
        }
    }

    qint64 pid() const { return FPid ? FPid : FProcess.processId(); }
    bool started() {
        const bool ok = FProcess.waitForStarted(10000);
        FPid = FProcess.processId();
        return ok;
    }
    // Waits for a line of output beginning with `start` and returns it (empty after 30 s).
    QString waitForLine(const QString& start) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            while (FProcess.canReadLine()) {
                const QString line = QString::fromUtf8(FProcess.readLine()).trimmed();
                FOutput << line;
                if (line.startsWith(start))
                    return line;
            }
            if (FProcess.state() == QProcess::NotRunning)
                break;
            FProcess.waitForReadyRead(200);
        }
        return {};
    }
    // Waits for the end; its exit code, -1 when it did not end normally.
    int finish() {
        if (!FProcess.waitForFinished(60000))
            return -1;
        FOutput << QString::fromUtf8(FProcess.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
    }
    QStringList output() const { return FOutput; }
    QProcess& process() { return FProcess; }

private:
    QProcess FProcess;
    qint64 FPid = 0;
    QStringList FOutput;
};

