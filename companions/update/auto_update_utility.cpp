#include "companions/update/auto_update_utility.h"

#include "companions/update/update_package_fetch.h"
#include "companions/update/updater_command_line.h"
#include "companions/update/updater_start.h"
#include "foundation/command_line_switches.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/program_functions.h"
#include "foundation/program_log.h"
#include "foundation/update_check.h"
#include "foundation/update_package.h"
#include "platform/clock.h"
#include "platform/windows_command_line.h"
#include "server/host_passwords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

constexpr int kControlArgument = 3;

QString& consoleFailure() {
    static QString failure;
    return failure;
}

void log(const QString& text) { GF_WriteLog(text, true); }

QString argument(int index) {
    const QStringList arguments = SplitWindowsCommandLine(GF_CommandLine());
    return index < arguments.size() ? arguments.at(index) : QString();
}

}  // namespace

bool TAutoUpdateUtility::AU_RunAutoUpdate() {
    log(QStringLiteral("[TAutoUpdateUtility.AU_RunAutoUpdate] - START "));
    try {
        _sDestFile = UpdatePackagePath(GV_ProgramTempFolder.get(), Clock::currentDateTime().date(), _linkUpdate);
        if (!_sDestFile.isEmpty())
            CreatePrivateFolders(QFileInfo(_sDestFile).absolutePath());
        const UpdateFetchOutcome outcome = FetchUpdatePackage(_linkUpdate, _sDestFile);
        if (outcome.downloadFailed) {
            log(QStringLiteral("[TAutoUpdateUtility.AU_RunAutoUpdate] Download errors. Cannot update: ") + outcome.error);
            _failure = outcome.error;
            return false;
        }
        log(QStringLiteral("[TAutoUpdateUtility.AU_RunAutoUpdate] - oUnzipUpdater thread terminated: "));
        if (!outcome.error.isEmpty()) {
            log(QStringLiteral("[TAutoUpdateUtility.AU_RunAutoUpdate] oUnzipUpdater thread error : ") + outcome.error);
            _failure = outcome.error;
            return false;
        }
        log(QStringLiteral("[TAutoUpdateUtility.AU_RunAutoUpdate] - oUnzipUpdater thread success: "));
        return true;
    } catch (...) {
        log(QStringLiteral("[TAutoUpdateUtility.AU_RunAutoUpdate] - errore: ") + CurrentExceptionText());
        _failure = CurrentExceptionText();
        return false;
    }
}

bool TAutoUpdateUtility::AU_LaunchUpdate(IElevationBroker* Broker) {
    const QString program = UpdaterPathBeside(_sDestFile);
    const QString parameters = ConsoleUpdaterParameters(UpdaterFactsOfThisProgram());
    GF_WriteLog(QStringLiteral("[TPrimaryForm.RunAutoUpdate] Start updater : ") + program + QLatin1Char(' ') + parameters, false);
    return StartUpdaterElevated(program, parameters, Broker);
}

bool RunAutoUpdateFromConsole(IElevationBroker* Broker) {
    TAutoUpdateUtility utility;
    const QString received = argument(kControlArgument);
    const QString programPath = QCoreApplication::applicationFilePath();
    const QString expected = ConsoleUpdateControlValue(programPath);
    const bool allowed = GF_IsConsoleConnectionAllowed();
    log(QStringLiteral("[GF_AutoUpdateFromConsole] - ") + programPath.toLower());
    log(QStringLiteral("[GF_AutoUpdateFromConsole] - sCalculatedParam: ") + expected);
    log(QStringLiteral("[GF_AutoUpdateFromConsole] - sControlParam: ") + received);
    log(QStringLiteral("[GF_AutoUpdateFromConsole] - GF_IsConsoleConnectionAllowed: ") +
        (allowed ? QStringLiteral("true ") : QStringLiteral("false ")));
    if (received.compare(expected, Qt::CaseInsensitive) != 0 || !allowed)
        return false;
    try {
        log(QStringLiteral("[GF_AutoUpdateFromConsole] - Inside Sametext: ") + expected);
        GF_ControlUpdate();
        log(QStringLiteral("[GF_AutoUpdateFromConsole] - dentro try 1: "));
        utility._linkUpdate = GV_UpdateLink.get();
        log(QStringLiteral("[GF_AutoUpdateFromConsole] - dentro try 2: ") + utility._linkUpdate);
        if (!utility.AU_RunAutoUpdate()) {
            log(QStringLiteral("[GF_AutoUpdateFromConsole] - no update, the program starts as usual"));
            consoleFailure() = utility._failure;
            return false;
        }
        log(QStringLiteral("[GF_AutoUpdateFromConsole] - dentro try 3: "));
        if (GV_HostPasswordType.get() == QLatin1String("A"))
            HostPasswords(IdentityStores::forCallingThread()).GF_SetTemporaryHostPassword();
        if (!utility.AU_LaunchUpdate(Broker)) {
            log(QStringLiteral("[GF_AutoUpdateFromConsole] - the updater did not start, the program starts as usual"));
            consoleFailure() = QStringLiteral("the updater did not start");
            return false;
        }
        return true;
    } catch (...) {
        log(QStringLiteral("[TPrimaryForm.RunUpdateFromDprFromConsole] - error: ") + CurrentExceptionText());
        consoleFailure() = CurrentExceptionText();
        return false;
    }
}

QString ConsoleUpdateFailure() { return consoleFailure(); }
