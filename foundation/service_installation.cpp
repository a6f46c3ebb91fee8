#include "foundation/service_installation.h"

#include "foundation/command_line_switches.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/implementer_constants.h"
#include "foundation/program_folders.h"
#include "foundation/program_functions.h"
#include "foundation/program_log.h"
#include "foundation/rebranding_values.h"
#include "foundation/server_hooks.h"
#include "foundation/service_utils.h"
#include "foundation/system_folders.h"
#include "foundation/text_digests.h"
#include "platform/clock.h"
#include "platform/windows_command_line.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace {

const QString kLogName = QStringLiteral("[GF_IstallZandrexService]");
// The program-wide minimum length of an access password.
constexpr int kMinimumPasswordLength = 4;
constexpr std::chrono::milliseconds kServicePause{2000};

// One level made here, for its owner to write whatever the umask; an existing folder is taken as
// it is.
bool PrepareFolder(const QString& folder, GuardedValue<QString>& variable) {
    if (!QFileInfo(folder).isDir() && ::mkdir(QFile::encodeName(folder).constData(), 0755) != 0)
        return false;
    variable = folder;
    return true;
}

QString Argument(int index) {
    const QStringList arguments = SplitWindowsCommandLine(GF_CommandLine());
    return index < arguments.size() ? arguments.at(index) : QString();
}

// "-" as the password: the installer (or the elevated restart) writes it on standard input.
QString InstallationPassword() {
    const QString argument = Argument(2);
    if (argument != QStringLiteral("-"))
        return argument;
    std::string line;
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
        line.push_back(char(c));
    return QString::fromUtf8(line).trimmed();
}

QString CheckValue(const QString& programFilesPath, std::string_view suffix) {
    return GetSHA256HexExtractingSSL(programFilesPath.toLower() + QString::fromLatin1(suffix.data(), qsizetype(suffix.size())))
        .toLower();
}

void WriteTextLine(const QString& folder, const QString& name, const QString& line) {
    // Without a data folder the bare name would land in whatever the current folder is.
    if (folder.isEmpty())
        return;
    const QString path = folder + name;
    try {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write((line + QLatin1Char('\n')).toUtf8()) < 0 || !file.commit())
            throw std::runtime_error(file.errorString().toStdString());
    } catch (...) {
        GF_WriteLog(kLogName + QStringLiteral(" Create ") + path + QStringLiteral(" EX ") + CurrentExceptionText(), true);
    }
}

bool InstallationPermitted() {
    const QString programFiles = GV_ProgramFilesPath.get();
    const QString checkA = ServiceInstallCheckA(programFiles);
    const QString checkB = ServiceInstallCheckB(programFiles);
    const QString third = Argument(3);
    const QString fourth = Argument(4);
    GF_WriteLog(kLogName + QStringLiteral(" - sCalculatedParamFromInstallerA): ") + checkA, false);
    GF_WriteLog(kLogName + QStringLiteral(" - sControlParamFromInstaller): ") + fourth, false);
    GF_WriteLog(kLogName + QStringLiteral(" - sCalculatedParamFromInstaller): ") + checkB, false);
    // The rebranding way (a digest of the preset password) is not offered: checks A and B serve.
    GF_WriteLog(GV_bIsRebranded ? kLogName + QStringLiteral(" - bInstallAsServiceAllowedForRebranding = false")
                                : kLogName + QStringLiteral(" - GV_bIsRebranded = false"),
                false);
    const bool permitted = (third.compare(checkA, Qt::CaseInsensitive) == 0 && GF_IsConsoleConnectionAllowed()) ||
                           (!fourth.isEmpty() && fourth.compare(checkB, Qt::CaseInsensitive) == 0);
    if (!permitted)
        GF_WriteLog(QStringLiteral(" [GF_IstallZandrexService] Cannot install service from command line: permission "
                                   "disallowed by user or verification failed (") +
                        third + QStringLiteral(" - ") + checkA + QLatin1Char(')'),
                    true);
    return permitted;
}

void RemoveExistingService() {
    if (!SU_ZandrexServiceExists())
        return;
    GF_WriteLog(kLogName + QStringLiteral(" - Service is present"), false);
    if (SU_ServiceIsRunning(QString(), kZandrexServiceName)) {
        SU_StopService(QString(), kZandrexServiceName);
        Clock::sleepFor(kServicePause);
    }
    SU_DeleteService(kZandrexServiceName);
    Clock::sleepFor(kServicePause);
    GF_WriteLog(kLogName + QStringLiteral(" - Service uninstalled"), false);
}

void InstallService(const QString& password) {
    if (password.size() < kMinimumPasswordLength) {
        GF_WriteLog(kLogName + QStringLiteral(" - Cannot install service from command line: the password hasn't been specified"),
                    false);
        return;
    }
    GF_SetHostPassword(password, true);
    const QString binary = QLatin1Char('"') + QFileInfo(GV_AppFileName.get()).absolutePath() + QLatin1Char('/') +
                           GV_ServiceExeName.get() + QLatin1Char('"');
    const bool installed = SU_InstallService(binary, kZandrexServiceName, kZandrexServiceDisplayName, QString(), QString(), false);
    GF_WriteLog(installed ? kLogName + QStringLiteral(" - Service is installed") : kLogName + QStringLiteral(" - Servizio is not installed"),
                true);
    Clock::sleepFor(kServicePause);
}

bool StartInstalledService() {
    if (!SU_ZandrexServiceExists()) {
        GF_WriteLog(kLogName + QStringLiteral(" - Error installing the service: ") + SU_LastErrorText.get(), true);
        return false;
    }
    GF_WriteLog(kLogName + QStringLiteral(" - Check Service installed"), false);
    if (!SU_StartZandrexService()) {
        GF_WriteLog(kLogName + QStringLiteral(" - Error starting the service: ") + SU_LastErrorText.get(), true);
        return false;
    }
    GF_WriteLog(kLogName + QStringLiteral(" - Service is started"), true);
    GV_AppTerminating = true;
    GF_WriteLog(kLogName + QStringLiteral(" - AppTerminate... "), true);
    return true;
}

}  // namespace

bool GF_PrepareServiceFolders() {
    bool result = PrepareFolder(GetProgramFilesFolder() + QStringLiteral("ZandrexRemote/"), GV_ProgramFilesPath);
    const QString dataFolder = GV_ProgramDataFolder.get();
    if (dataFolder.isEmpty())
        return result;
    if (!PrepareMachineLogFolder(dataFolder))
        return false;
    GV_ProgramLogPath = dataFolder + QStringLiteral("Logs/");
    return result;
}

QString ServiceInstallCheckA(const QString& ProgramFilesPath) {
    return CheckValue(ProgramFilesPath, ImplementerConstants::kServiceInstallCheckSuffixA);
}

QString ServiceInstallCheckB(const QString& ProgramFilesPath) {
    return CheckValue(ProgramFilesPath, ImplementerConstants::kServiceInstallCheckSuffixB);
}

bool GF_IstallZandrexService() {
    try {
        GF_PrepareServiceFolders();
        const QString dataFolder = GV_ProgramDataFolder.get();
        WriteTextLine(dataFolder, QStringLiteral("killbill.ini"), QString::number(GV_PID.load()));
        if (GV_bIsRebranded) {
            const QString presetPassword = GF_GetRebrandingPresetPassword();
            if (!presetPassword.isEmpty())
                GF_SetHostPassword(presetPassword, true);
            WriteTextLine(dataFolder, QStringLiteral("rebrname.ini"), GV_AppExeName.get());
        }
        GF_WriteLog(kLogName + QStringLiteral(" - Application.ExeName: ") + GV_AppFileName.get(), false);
        if (!InstallationPermitted())
            return false;
        RemoveExistingService();
        InstallService(InstallationPassword().trimmed());
        return StartInstalledService();
    } catch (...) {
        GF_WriteLog(kLogName + QStringLiteral(" - ") + CurrentExceptionText(), true);
    }
    return false;
}
