#include "ui/settings/settings_save_flow.h"

#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/program_log.h"
#include "platform/clock.h"
#include "ui/fade_message_form.h"
#include "ui/kit/toggle_switch.h"
#include "ui/message_functions.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

namespace {

const QString kWhere = QStringLiteral("[TPrimaryForm.scGPCharGlyphButton_SaveAllSettingsClick] ");

void Log(const QString& text) {
    if (GV_DebugMode)
        GF_WriteLog(kWhere + text, false);
}

// One toast for the whole program, made at its first use.
TFormFadeMessage& Toast() {
    static QPointer<TFormFadeMessage> toast;
    if (!toast)
        toast = new TFormFadeMessage;
    return *toast;
}

}  // namespace

void SettingsSaveFlow::scGPCharGlyphButton_SaveAllSettingsClick() {
    if (Saving)
        return;
    Saving = true;
    if (Links.waitForCloseApp)
        Links.waitForCloseApp(true);
    if (Links.busy)
        Links.busy(true);
    // A refused save keeps the change flags: the changes are still in the controls.
    if (!AccountMissing() && Run())
        Flags.clearChanges();
    if (Links.busy)
        Links.busy(false);
    if (Links.waitForCloseApp)
        Links.waitForCloseApp(false);
    if (Links.window)
        Links.window->update();
    Saving = false;
}

// An operator account switched on needs an account to use: nothing is written, the changes stay.
bool SettingsSaveFlow::AccountMissing() {
    if (!W.masterAccountPanel.toggle->isChecked() || W.scComboBox_MasterAccounts->count() > 0)
        return false;
    if (Links.window)
        Links.window->repaint();
    const QString text = QStringLiteral("Please select a Master/Operator account");
    WriteSeams.warn ? WriteSeams.warn(QStringLiteral("Warning"), text, {}) : MU_ShowWarning(QStringLiteral("Warning"), text);
    return true;
}

bool SettingsSaveFlow::Run() {
    try {
        if (!SalvaOpzioni())
            return false;
        LoadCustomProgramSettings();
        if (Flags._ShouldChangeServer) {
            RebuildLink();
        } else if (State() == CT_TClientState::Connected && Flags._SouldSendModify) {
            Log(QStringLiteral("UpdateLogin "));
            if (Links.updateLogin)
                Links.updateLogin();
        }
        Reload(QStringLiteral("scGPCharGlyphButton_SaveAllSettingsClick"));
        ShowToast();
    } catch (...) {
        Log(QStringLiteral("EX ") + CurrentExceptionText());
    }
    return true;
}

void SettingsSaveFlow::RebuildLink() {
    if (State() == CT_TClientState::Connected) {
        Log(QStringLiteral("DisconnectFromGateway "));
        if (Links.disconnectFromGateway)
            Links.disconnectFromGateway(CT_TReasonsToDisconnect::toChangeServer);
        const auto start = Clock::now();
        const auto down = [this] { return !Links.disconnected || Links.disconnected(); };
        while (!down() && Clock::now() - start < SettingsSaveLinks::kDisconnectWait) {
            QApplication::processEvents(QEventLoop::AllEvents, int(SettingsSaveLinks::kPollStep.count()));
            if (!down())
                Clock::sleepFor(SettingsSaveLinks::kPollStep);
        }
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        Log(QStringLiteral("Diconnected in  MS ") + QString::number(waited.count()));
    }
    Log(QStringLiteral("ConnectToGateway "));
    Log(QStringLiteral(" PrimaryForm.ConnectToGateway"));
    if (Links.reconnectToSocketServer)
        Links.reconnectToSocketServer();
}

// Centred on the window, 50 pixels below its top.
void SettingsSaveFlow::ShowToast() {
    if (!Links.window)
        return;
    TFormFadeMessage& toast = Toast();
    toast.scGPLabel_Message->setText(LF_TradStr(QStringLiteral("Options saved successfully")));
    const QRect frame = Links.window->frameGeometry();
    toast.move(frame.left() + frame.width() / 2 - toast.width() / 2, frame.top() + 50);
    toast.show();
}
