#include "ui/service/zandrex_service_control.h"

#include "foundation/account_rights.h"
#include "foundation/app_exit.h"
#include "foundation/companion_hooks.h"
#include "foundation/db_user.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/program_functions.h"
#include "foundation/program_log.h"
#include "foundation/program_restart.h"
#include "foundation/rcdata_resources.h"
#include "foundation/run_as_admin.h"
#include "foundation/server_hooks.h"
#include "foundation/service_installation.h"
#include "foundation/service_utils.h"
#include "foundation/system_folders.h"
#include "platform/clock.h"
#include "platform/elevation_broker.h"
#include "platform/last_error.h"
#include "platform/process_list.h"
#include "server/identity_stores.h"
#include "ui/message_functions.h"
#include "ui/service/switch_update_flag.h"
#include "ui/service/wait_processing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <csignal>

std::atomic<bool> GV_SwitchUpdate{false};

namespace {

const QString kUserAction = QStringLiteral("User action required");

// The hourglass for the lifetime of the object.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

void WriteOneLine(const QString& path, const QString& line) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write((line + u'\n').toUtf8()) < 0 || !file.commit())
        GF_WriteLog(QStringLiteral("[TPrimaryForm.InstallaAvviaServizio] cannot write ") + path + QStringLiteral(": ") +
                        file.errorString(),
                    true);
}

// The program carries the service program; a build without it (the tests' programs) has it
// beside the executable.
bool WriteServiceProgram(const QString& target) {
    QFile::remove(target);
    const std::optional<QByteArray> carried = ReadRcDataResource(QStringLiteral("ZandrexRemoteService"));
    bool written = false;
    if (carried) {
        QFile file(target);
        written = file.open(QIODevice::WriteOnly) && file.write(*carried) == carried->size();
    } else {
        written = QFile::copy(QFileInfo(GV_AppFileName.get()).absolutePath() + QStringLiteral("/ZandrexRemoteService"), target);
    }
    return written && QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                        QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                        QFileDevice::ReadOther | QFileDevice::ExeOther);
}

}  // namespace

void EndProcessesOfExecutable(const QString& Path, uint32_t SkipProcessId) {
    const QString target = QFileInfo(Path).canonicalFilePath();
    if (target.isEmpty())
        return;
    for (const ProcessEntry& process : ListProcesses()) {
        if (process.processId == SkipProcessId || process.zombie || process.fullPath != target)
            continue;
        GF_WriteLog(QStringLiteral("[EndProcessesOfExecutable] ending process %1 (%2)").arg(process.processId).arg(target), false);
        ::kill(pid_t(process.processId), SIGKILL);
    }
}

namespace {

// The system's own where the window gives nothing; the window's links stay without effect.
ServiceControlParts WithDefaults(ServiceControlParts parts) {
    if (!parts.ask)
        parts.ask = [](const QString& title, const QString& text, int delayMs) { return MU_AskConfirm(title, text, {}, delayMs) == 1; };
    if (!parts.showError)
        parts.showError = [](const QString& title, const QString& text) { MU_ShowError(title, text); };
    if (!parts.showWarning)
        parts.showWarning = [](const QString& title, const QString& text, const QStringList& arguments) {
            MU_ShowWarning(title, text, arguments);
        };
    if (!parts.disconnectFromGateway)
        parts.disconnectFromGateway = [](CT_TReasonsToDisconnect) { return false; };
    if (!parts.reconnectSignalling)
        parts.reconnectSignalling = [] {};
    if (!parts.busyBar)
        parts.busyBar = [](bool) {};
    if (!parts.bringToFront)
        parts.bringToFront = [] {};
    if (!parts.restartProgram)
        parts.restartProgram = [] { GF_RestartProgram(false); };
    if (!parts.terminate)
        parts.terminate = [] { AppExit(0); };
    if (!parts.closePipeBridge)
        parts.closePipeBridge = [] { GF_ClosePipe(); };
    if (!parts.isElevated)
        parts.isElevated = [] { return WF_IsElevated(); };
    return parts;
}

}  // namespace

ZandrexServiceControl::ZandrexServiceControl(QObject* Parent, QAbstractButton* ServiceSwitch, ServiceControlParts Parts)
    : QObject(Parent), FSwitch(ServiceSwitch), FParts(WithDefaults(std::move(Parts))) {}

bool ZandrexServiceControl::Ask(const QString& title, const QString& text, int delayMs) { return FParts.ask(title, text, delayMs); }

void ZandrexServiceControl::ShowError(const QString& title, const QString& text) { FParts.showError(title, text); }

void ZandrexServiceControl::SetSwitch(bool on) {
    if (!FSwitch)
        return;
    const SwitchUpdateScope updating;
    FSwitch->setChecked(on);
}

void ZandrexServiceControl::ManageZandrexService() {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this] { ManageZandrexService(); }, Qt::QueuedConnection);
        return;
    }
    FParts.bringToFront();
    if (SU_ZandrexServiceExists())
        StoppaDisinstallaServizio(true);
    else
        InstallaAvviaServizio(true, QString());
}

bool ZandrexServiceControl::EnsureHostPassword() {
    if (GF_IsHostPasswordSet())
        return true;
    if (!Ask(kUserAction, QStringLiteral("A password must be set to enable automatic startup as a service. Do you want to set password ?"),
             kQuestionDelayMs))
        return false;
    const QString password = GF_RequestClientCustomPassword();
    if (password.isEmpty())
        return false;
    GF_SetHostPassword(password, true);
    return true;
}

void ZandrexServiceControl::InstallaAvviaServizio(bool Interactive, const QString& Caller) {
    const auto abandon = [&] {
        if (Caller.isEmpty())
            SetSwitch(false);
    };
    try {
        if (!EnsureHostPassword())
            return abandon();
        if (Interactive &&
            !Ask(kUserAction, QStringLiteral("The program will close and open again automatically in a few seconds. Confirm?"), kQuestionDelayMs))
            return abandon();
        EndProcessesOfExecutable(GV_AppFileName.get(), uint32_t(GV_PID.load()));
        const WaitCursor hourglass;
        GF_WriteLog(QStringLiteral("[ClientGUIAction]: istalling service ... "), false);
        StoreConfigText(GV_UserDB.load(), QStringLiteral("HostReconnectInterval"), QString());
        if (!RestartElevatedForService())
            return abandon();
        if (GF_PrepareServiceFolders())
            PlaceProgramInServiceFolder();
        if (SU_ZandrexServiceExists())
            RemoveForReinstall();
        WriteInstallerFiles();
        InstallAndStart();
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.InstallaAvviaServizio] EX ") + CurrentExceptionText(), true);
    }
}

void ZandrexServiceControl::PlaceProgramInServiceFolder() {
    const QString folder = GV_ProgramFilesPath.get();
    const QString ownName = QFileInfo(GV_AppFileName.get()).fileName();
    if (!WriteServiceProgram(folder + GV_ServiceExeName.get()))
        GF_WriteLog(QStringLiteral("[TPrimaryForm.InstallaAvviaServizio]: cannot write the service program to ") + folder, true);
    for (const QString& old : {QStringLiteral("ZandrexRemote.exe"), ownName})
        QFile::remove(folder + old);
    QFile program(GV_AppFileName.get());
    if (!program.copy(folder + ownName))
        GF_WriteLog(QStringLiteral("[TPrimaryForm.InstallaAvviaServizio]: fail to copy ") + GV_AppFileName.get() + QStringLiteral(" to ") +
                        folder + ownName + QStringLiteral(" %1 ").arg(int(program.error())) + program.errorString(),
                    true);
}

// An installed service that is not wanted as it is: stopped and deleted before the new one goes
// in. The removal of the switch would restart the program half-way through the installation.
void ZandrexServiceControl::RemoveForReinstall() {
    bool running = false;
    QString path;
    SU_GetZandrexServicePath(running, path);
    if (running)
        SU_StopService(QString(), QLatin1String(kZandrexServiceName));
    SU_DeleteService(QLatin1String(kZandrexServiceName));
    if (!path.isEmpty())
        EndProcessesOfExecutable(path.remove(u'"'), uint32_t(GV_PID.load()));
}

void ZandrexServiceControl::WriteInstallerFiles() {
    const QString dataFolder = GV_ProgramDataFolder.get();
    if (dataFolder.isEmpty())
        return;
    WriteOneLine(dataFolder + QStringLiteral("killbill.ini"), QString::number(GV_PID.load()));
    if (GV_bIsRebranded)
        WriteOneLine(dataFolder + QStringLiteral("rebrname.ini"), QFileInfo(GV_AppFileName.get()).fileName());
}

void ZandrexServiceControl::InstallAndStart() {
    const QString binary = u'"' + GV_ProgramFilesPath.get() + GV_ServiceExeName.get() + u'"';
    if (!SU_InstallService(binary, QLatin1String(kZandrexServiceName), QLatin1String(kZandrexServiceDisplayName), QString(), QString(), false)) {
        ShowError(QStringLiteral("Warning"), SU_LastErrorText.get());
        SetSwitch(false);
        return;
    }
    GV_AppTerminating = true;
    GF_WriteLog(QStringLiteral("[InstallaAvviaServizio]: DisconnectFromGateway... "), false);
    FParts.disconnectFromGateway(CT_TReasonsToDisconnect::toIstallService);
    GF_WriteLog(QStringLiteral("[InstallaAvviaServizio]: GF_WaitWithoutBlockinApp 200... "), false);
    WaitProcessingMessages(std::chrono::milliseconds(200));
    GF_WriteLog(QStringLiteral("[InstallaAvviaServizio]: AvviaServizio... "), false);
    if (!SU_StartZandrexService())
        return ServiceDidNotStart();
    GF_WriteLog(QStringLiteral("[InstallaAvviaServizio]: GF_ClosePipe  "), false);
    FParts.closePipeBridge();
}

// Installed but not started: this instance has left the gateway for nothing. It says so, takes
// back the terminating flag and the switch, and joins the gateway again rather than stay
// unreachable without a word.
void ZandrexServiceControl::ServiceDidNotStart() {
    const QString error = SU_LastErrorText.get();
    GF_WriteLog(QStringLiteral("[InstallaAvviaServizio]: the service did not start: ") + error, true);
    ShowError(QStringLiteral("Warning"), error);
    GV_AppTerminating = false;
    SetSwitch(false);
    FParts.reconnectSignalling();
}

bool ZandrexServiceControl::RestartElevatedForService() {
    if (FParts.isElevated())
        return true;
    if (!Ask(QStringLiteral("Notice"),
             QStringLiteral("The program does not have sufficient privileges to perform this operation. Install the service as an administrator?"),
             0))
        return false;
    // The password travels on the copy's standard input ("-" in its place): a command line is
    // readable by every local user, and with it the unattended access to this host.
    const QString installFolder = GetProgramFilesFolder() + QStringLiteral("ZandrexRemote/");
    const QString parameters = QStringLiteral("-INSTALLSERVICE - ") + ServiceInstallCheckA(installFolder) + u' ' +
                               ServiceInstallCheckB(installFolder);
    const QByteArray password = (GV_HostPassword.get() + u'\n').toUtf8();
    std::unique_ptr<IElevationBroker> ownBroker;
    IElevationBroker* broker = FParts.broker;
    if (!broker) {
        ownBroker = IElevationBroker::create();
        broker = ownBroker.get();
    }
    const uint32_t code = WF_RunAsAdmin(*broker, GV_AppFileName.get(), parameters, password);
    if (code != 0) {
        FParts.showWarning(QStringLiteral("Warning"),
                           QStringLiteral("Errore nell`esecuzione del processo con privilegi di amministratore: @1"),
                           {LastError::message(code)});
        return false;
    }
    WaitProcessingMessages(std::chrono::milliseconds(100));
    FParts.closePipeBridge();
    FParts.terminate();
    return false;
}

void ZandrexServiceControl::StoppaDisinstallaServizio(bool Interactive) {
    if (GV_StartedAsService && Interactive &&
        !Ask(kUserAction, QStringLiteral("If you disable automatic start as a service, the program will close and reopen. Confirm?"),
             kQuestionDelayMs)) {
        SetSwitch(true);
        return;
    }
    GF_WriteLog(QStringLiteral("[StoppaDisinstallaServizio] Start "), false);
    const WaitCursor hourglass;
    FParts.busyBar(true);
    const auto report = [&](const QString& step) {
        const QString error = SU_LastErrorText.get();
        GF_WriteLog(QStringLiteral("[StoppaDisinstallaServizio] ") + step + QStringLiteral(" err :") + error, true);
        if (Interactive)
            ShowError(QStringLiteral("Warning"), error);
    };
    if (SU_ServiceIsRunning(QString(), QLatin1String(kZandrexServiceName))) {
        if (GV_MultiUser) {
            GF_WriteLog(QStringLiteral("[StoppaDisinstallaServizio]  SendCloseMessaggeToService "), false);
            FPipe.SendCloseMessaggeToService(kRemovalAnswerLimit);
        }
        GF_WriteLog(QStringLiteral("[StoppaDisinstallaServizio] Svc_Stop "), false);
        if (SU_StopService(QString(), QLatin1String(kZandrexServiceName)))
            WaitProcessingMessages(std::chrono::milliseconds(1000));
        else
            report(QStringLiteral("Svc_Stop"));
    }
    GF_WriteLog(QStringLiteral("[StoppaDisinstallaServizio] Svc_Uninstall "), false);
    if (SU_DeleteService(QLatin1String(kZandrexServiceName))) {
        WaitProcessingMessages(std::chrono::milliseconds(1000));
        CheckServiceState();
    } else {
        report(QStringLiteral("Svc_Uninstall"));
    }
    GF_WriteLog(QStringLiteral("[StoppaDisinstallaServizio] HideThreadBar "), false);
    FParts.busyBar(false);
    FParts.disconnectFromGateway(CT_TReasonsToDisconnect::toIstallService);
    if (!GV_ProgramDataFolder.get().isEmpty())
        QFile::remove(GV_ProgramDataFolder.get() + QStringLiteral("rebrname.ini"));
    FParts.restartProgram();
}

int ZandrexServiceControl::CheckServiceState() {
    const SwitchUpdateScope updating;
    if (!SU_ZandrexServiceExists()) {
        SetSwitch(false);
        return 0;
    }
    SetSwitch(true);
    return SU_ServiceIsRunning(QString(), QLatin1String(kZandrexServiceName)) ? 2 : 1;
}
