// From the start of the program's process to its main window shown (offscreen), with the time of
// each creation step. The program runs with a data root of its own and -DEBUGMODE, so that every
// step's log line is written; the step times are the differences between the lines' time stamps
// (millisecond resolution). The signalling link has no service to reach here and connects in the
// background, after the window is shown. Reported: "shown" (process start to the first show's
// last line), and one counter per creation step, in milliseconds.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <csignal>
#include <map>

namespace {

const QString kShownLine = QStringLiteral("[TPrimaryForm.FormShow] END ");

QString ProgramLog(const QString& root) {
    const QString logs = root + QStringLiteral("/machine/Logs");
    const QStringList files = QDir(logs).entryList({QStringLiteral("Zandrex_remote_*.log")}, QDir::Files);
    if (files.isEmpty())
        return {};
    QFile file(logs + QLatin1Char('/') + files.front());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The creation steps' names with the milliseconds from each step's line to the next one.
std::map<std::string, double> StepTimes(const QString& log) {
    static const QRegularExpression line(QStringLiteral(
        R"((\d\d):(\d\d)\.(\d\d)\.(\d\d\d) - \[TPrimaryForm\.FormCreate\]\s*-?\s*([A-Za-z_ ]+?)\s*(?:\r|$| [^A-Za-z]))"),
        QRegularExpression::MultilineOption);
    std::map<std::string, double> steps;
    QString previousName;
    qint64 previousMs = -1;
    for (auto match = line.globalMatch(log); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        const qint64 ms = ((m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 60 + m.captured(3).toLongLong()) * 1000 +
                          m.captured(4).toLongLong();
        if (previousMs >= 0)
            steps[previousName.toStdString()] += double(ms - previousMs);
        previousName = m.captured(5).trimmed();
        previousMs = ms;
    }
    return steps;
}

void BM_MainWindowShown(benchmark::State& state) {
    std::map<std::string, double> totals;
    for (auto _ : state) {
        QTemporaryDir root;
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZANDREX_DATA_ROOT"), root.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        QElapsedTimer elapsed;
        elapsed.start();
        program.start(QStringLiteral(ZR_PROGRAM), {QStringLiteral("-NOAUTOELEV"), QStringLiteral("-DEBUGMODE")});
        if (!program.waitForStarted(10000)) {
            state.SkipWithError("the program did not start");
            return;
        }
        QString log;
        while (!(log = ProgramLog(root.path())).contains(kShownLine) && elapsed.elapsed() < 60000 &&
               program.state() == QProcess::Running)
            QThread::msleep(2);
        const double shownMs = double(elapsed.nsecsElapsed()) / 1e6;
        ::kill(pid_t(program.processId()), SIGTERM);
        program.waitForFinished(30000);
        if (!log.contains(kShownLine)) {
            state.SkipWithError("the window was never shown");
            return;
        }
        state.SetIterationTime(shownMs / 1000.0);
        for (const auto& [name, ms] : StepTimes(log))
            totals[name] += ms;
    }
    for (const auto& [name, ms] : totals)
        state.counters[name] = benchmark::Counter(ms / double(state.iterations()));
}
BENCHMARK(BM_MainWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
