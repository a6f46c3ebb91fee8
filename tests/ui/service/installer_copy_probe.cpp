// The program as the elevation starts it for the service installation: writes its arguments and
// the first line of its standard input to the file ZR_PROBE_REPORT names, then ends.
//   args=<arguments joined by "|">
//   stdin=<first line>

#include <QFile>
#include <QStringList>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    std::string line;
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
        line.push_back(char(c));
    const QString reportPath = qEnvironmentVariable("ZR_PROBE_REPORT");
    QFile report(reportPath + QStringLiteral(".part"));
    if (reportPath.isEmpty() || !report.open(QIODevice::WriteOnly))
        return 1;
    report.write((QStringLiteral("args=") + arguments.join(u'|') + QStringLiteral("\nstdin=") + QString::fromStdString(line) + u'\n').toUtf8());
    report.close();
    QFile::rename(reportPath + QStringLiteral(".part"), reportPath);
    return 0;
}
