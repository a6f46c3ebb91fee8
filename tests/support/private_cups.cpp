#include "tests/support/private_cups.h"

#include "foundation/update_package.h"
#include "foundation/zip_class.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kStartPolls = 200;  // of 25 ms: five seconds for cupsd to listen
constexpr int kStopPolls = 400;   // of 25 ms: ten seconds for it to end

bool writeText(const QString& path, const QString& text, QFileDevice::Permissions permissions) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) != text.toUtf8().size())
        return false;
    file.close();
    return QFile::setPermissions(path, permissions);
}

}  // namespace

PrivateCups::PrivateCups(const QStringList& backendEnvironment) {
    if (!FFolder.isValid())
        return;
    const QDir root(FFolder.path());
    for (const char* folder : {"spool", "tmp", "cache", "state", "log", "serverbin/backend", "serverbin/daemon", "captured"})
        if (!root.mkpath(QLatin1String(folder)))
            return;
    // cupsd reads its folder as another user too.
    QFile::setPermissions(root.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
    if (!QFile::link(QStringLiteral("/usr/lib/cups/daemon/cups-exec"), root.filePath("serverbin/daemon/cups-exec")))
        return;
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    const QString path = root.path();
    QString setEnvironment;
    for (const QString& entry : backendEnvironment) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        if (equals > 0)
            setEnvironment += QStringLiteral("SetEnv %1 %2\n").arg(entry.left(equals), entry.mid(equals + 1));
    }
    const bool written =
        writeText(root.filePath("cupsd.conf"),
                  QStringLiteral("Listen %1\nBrowsing Off\nBrowseLocalProtocols none\nWebInterface No\n"
                                 "DefaultAuthType None\nLogLevel info\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                      .arg(socketPath()),
                  readable) &&
        writeText(root.filePath("cups-files.conf"),
                  QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\n"
                                 "StateDir %1/state\nServerBin %1/serverbin\nDataDir /usr/share/cups\n"
                                 "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\nPageLog %1/log/page_log\n%2")
                      .arg(path, setEnvironment),
                  readable) &&
        // Mode 0700: cupsd runs such a backend as root, which writes the captured folder.
        writeText(root.filePath("serverbin/backend/capture"),
                  QStringLiteral("#!/bin/sh\n"
                                 "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Captured jobs\"'; exit 0; fi\n"
                                 "out='%1/captured/'\"$1\"\n"
                                 "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
                                 "mv \"$out.part\" \"$out\"\n")
                      .arg(path),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!written)
        return;

    const QByteArray program = "/usr/sbin/cupsd";
    const QByteArray conf = root.filePath("cupsd.conf").toLocal8Bit();
    const QByteArray files = root.filePath("cups-files.conf").toLocal8Bit();
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>("-f"), const_cast<char*>("-c"),
                    const_cast<char*>(conf.constData()), const_cast<char*>("-s"), const_cast<char*>(files.constData()),
                    nullptr};
    if (::posix_spawn(&FPid, program.constData(), nullptr, nullptr, argv, environ) != 0) {
        FPid = -1;
        return;
    }
    for (int i = 0; i < kStartPolls && !FStarted; ++i) {
        FStarted = QFileInfo::exists(socketPath()) && run(QStringLiteral("lpstat"), {QStringLiteral("-r")}).exitCode == 0;
        if (!FStarted)
            QThread::msleep(25);
    }
}

PrivateCups::~PrivateCups() {
    if (FPid <= 0)
        return;
    ::kill(FPid, SIGTERM);
    for (int i = 0; i < kStopPolls; ++i) {
        if (::waitpid(FPid, nullptr, WNOHANG) == FPid)
            return;
        QThread::msleep(25);
    }
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
}

QString PrivateCups::capturedPath(int jobId) const { return FFolder.filePath(QStringLiteral("captured/%1").arg(jobId)); }

std::string PrivateCups::installRemotePrinterDriver(const QString& package, const QString& dataRoot) const {
    const QString folder = FFolder.filePath(QStringLiteral("driver"));
    if (!QDir().mkpath(folder))
        return "cannot make " + folder.toStdString();
    QString error;
    TZIP_CLASS zipper;
    if (!zipper.UnzipFiles({.sZipFile = package, .sDestFolder = folder, .sPassword = QString::fromLatin1(kUpdatePackagePassword),
                            .RefuseUnsafeEntries = true},
                           error))
        return "cannot unpack " + package.toStdString() + ": " + error.toStdString();
    const FinishedChild setup = RunChildToEnd(QStringLiteral("/bin/sh"), {QDir(folder).filePath(QStringLiteral("SetupVARivozov"))},
                                              {.environment = {{"CUPS_SERVER", socketPath().toStdString()},
                                                               {"CUPS_SERVERBIN", serverBinPath().toStdString()},
                                                               {"ZANDREX_DATA_ROOT", dataRoot.toStdString()}},
                                               .timeout = std::chrono::seconds(60),
                                               .mergeErrors = true});
    return setup.exitCode == 0 ? std::string() : "the setup failed: " + setup.output;
}

int PrivateCups::print(const QString& queue, const QString& document) const {
    // "request id is <queue>-<job> (1 file(s))"
    const FinishedChild lp = run(QStringLiteral("lp"), {QStringLiteral("-d"), queue, document});
    const QString said = QString::fromStdString(lp.output);
    const qsizetype at = said.indexOf(queue + QLatin1Char('-'));
    return lp.exitCode == 0 && at >= 0 ? said.mid(at + queue.size() + 1).section(QLatin1Char(' '), 0, 0).toInt() : 0;
}

std::string PrivateCups::errorLog() const {
    QFile log(FFolder.filePath(QStringLiteral("log/error_log")));
    return log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string();
}

FinishedChild PrivateCups::run(const QString& tool, const QStringList& arguments) const {
    return RunChildToEnd(tool, QStringList{QStringLiteral("-h"), socketPath()} + arguments);
}

bool PrivateCups::addCaptureQueue(const QString& name, const QString& description) const {
    return run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-D"), description,
                                           QStringLiteral("-v"), QStringLiteral("capture:/"), QStringLiteral("-E"),
                                           QStringLiteral("-m"), QStringLiteral("raw")})
               .exitCode == 0;
}
