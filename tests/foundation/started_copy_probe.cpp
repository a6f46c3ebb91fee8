// The program as the restart and elevation tests start it again: it writes who it runs as to the
// file named by ZR_PROBE_REPORT (when that is set and writable), then waits to be ended, at most
// two minutes so that a copy a failed test left behind goes by itself.
//   pid=<id>  euid=<uid>  display=<DISPLAY>  system=<ZANDREX_AS_SYSTEM>  args=<arguments joined by "|">

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <unistd.h>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString reportPath = qEnvironmentVariable("ZR_PROBE_REPORT");
    if (!reportPath.isEmpty()) {
        QFile report(reportPath + QStringLiteral(".part"));
        if (report.open(QIODevice::WriteOnly)) {
            const QString text = QStringLiteral("pid=%1\neuid=%2\ndisplay=%3\nsystem=%4\nargs=%5\n")
                                     .arg(::getpid())
                                     .arg(::geteuid())
                                     .arg(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("ZANDREX_AS_SYSTEM"),
                                          arguments.join(QLatin1Char('|')));
            report.write(text.toUtf8());
            report.close();
            // Complete or absent: the test never reads half a report.
            QFile::rename(reportPath + QStringLiteral(".part"), reportPath);
        }
    }
    for (int second = 0; second < 120; ++second)
        ::sleep(1);
    return 0;
}
