#include "ui/program_settings_load.h"

#include "companions/file_viewer_messages.h"
#include "companions/pipe_bridge_messages.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/command_line_switches.h"
#include "foundation/db_user.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/operator_logged_in.h"
#include "foundation/program_log.h"
#include "transport/zrtc_file_transfer.h"

#include <stdexcept>

namespace {

const QString kOn = QStringLiteral("1");

// A missing AllowChangeResolution reads as allowed, and is stored so.
void DefaultChangeResolution(TDBUser& user) {
    if (user.GetConfigValueS(QStringLiteral("AllowChangeResolution")).isEmpty())
        user.SetConfigValue(QStringLiteral("AllowChangeResolution"), kOn, 1);
}

void CopyUserValues(TDBUser& user) {
    const auto text = [&user](const char* key) { return user.GetConfigValueS(QLatin1String(key)); };
    GV_CompanyNameOrganization = text("CompanyNameOrganization");
    GV_ComputerDescr = text("ComputerDescr");
    GV_NotAllowAddAddressBook = text("NotAllowAddAddressBook") == kOn;
    GV_AllowOnlyViewing = text("AllowOnlyViewing") == kOn;
    GV_ShareFiles = text("ShareFiles") != QLatin1String("0");
    GV_NeedAuthToConn = text("NeedAuthToConn") == kOn;
    GV_ShareClipboard = text("NotShareClipboardd") == QLatin1String("0");
    GV_AllowChangeResolution = text("AllowChangeResolution") == kOn;
    GV_PreventSystemSleep = text("PreventSystemSleep") == kOn;
    GV_BlockScreenOnEndSession = text("BlockScreenOnEndSession") == kOn;
    GV_AllowRemoveDesktopBackground = text("AllowRemoveDesktopBackground") == kOn;
    GV_PromptForNote = text("PromptForNote") == kOn;
}

// The stored setting, or the start switch: a program started to debug keeps logging whatever
// the settings say.
void CopySystemValues(TDBUser& system) {
    GV_DebugMode = system.GetConfigValueS(QStringLiteral("DebugMode")) == kOn || GF_IsCmdLineSwitch(QStringLiteral("-DEBUGMODE"));
    GV_PrivateMode = system.GetConfigValueN(QStringLiteral("PrivateMode")) == 1;
    QStringList restricted;
    GV_ConnectionRestricted = system.LoadRestrictedIDIP(restricted);
    GV_RestrictedIDIP = restricted;
}

}  // namespace

// Recording is an operator's: without one logged in it is off.
void LoadRecordingSettings(TDBUser& user) {
    const bool operatorIn = GF_OperatorLoggedIn();
    GV_AllowAutoRec = operatorIn && user.GetConfigValueS(QStringLiteral("AllowAutoRec")) == kOn;
    GV_CustomRecordingPath = operatorIn ? user.GetConfigValueS(QStringLiteral("CustomRecordingPath")) : QString();
}

void LoadCustomProgramSettings(const ProgramSettingsTargets& Targets) {
    try {
        TDBUser* user = GV_UserDB.load();
        TDBUser* system = GV_SystemDB.load();
        if (!user || !system)
            throw std::runtime_error("no database");
        DefaultChangeResolution(*user);
        CopyUserValues(*user);
        CopySystemValues(*system);
        if (Targets.desktopControl) {
            Targets.desktopControl->SetAllowChangeResolution(GV_AllowChangeResolution);
            Targets.desktopControl->SetDebugOn(GV_DebugMode);
        }
        if (Targets.fileTransfer)
            Targets.fileTransfer->SetDebugOn(GV_DebugMode);
        GF_PipeDebugMODE(GV_DebugMode);
        GF_SendDebugModeToFileViewer(GV_DebugMode);
        GF_SendShareClipboardToFileViewer(GV_ShareClipboard);
        LoadRecordingSettings(*user);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.LoadCustomProgramSettings] Err: ") + CurrentExceptionText() +
                        QStringLiteral(" "),
                    true);
    }
}
