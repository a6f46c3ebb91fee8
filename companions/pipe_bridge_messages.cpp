#include "companions/pipe_bridge_messages.h"

#include "companions/companion_message_sender.h"
#include "foundation/global_vars.h"

namespace {

CompanionMessage ToBridge(const char* sender, BuildLogForm form = BuildLogForm::ExColon) {
    return {.target = TCT_CLIPIPE, .sender = sender, .logForm = form};
}

}  // namespace

bool PipeBridgeShowHideWallpaper(bool Hide) {
    return SendCompanionCommand(ToBridge("GF_ShowHideWallpaper", BuildLogForm::Ex),
                                Hide ? QStringLiteral("HIDEWALPAPER") : QStringLiteral("SHOWWALPAPER"));
}

bool PipeBridgeOpenURL(const QString& url) {
    return SendCompanionOneKey(ToBridge("GF_OpenURL", BuildLogForm::Ex), QStringLiteral("OPENURL"), "url", url);
}

bool GF_ClosePipeApp() { return SendCompanionCommand(ToBridge("GF_ClosePipeApp"), QStringLiteral("REQCPIPE")); }

bool GF_PipeDebugMODE(bool state) {
    return SendCompanionMessage(ToBridge("GF_PipeDebugMODE"), [&] {
        PipeJson::Object object = PipeJson::command(QStringLiteral("DEBUGMODE"));
        PipeJson::setFlag(object, "state", state);
        return object;
    });
}

bool GF_ShowMessageIcon(const QString& title, const QString& text, const QString& icon, int32_t iconindex) {
    return SendCompanionMessage(ToBridge("GF_ShowMessageIcon"), [&] {
        PipeJson::Object object = PipeJson::command(QStringLiteral("REQTISHOW"));
        PipeJson::setText(object, "title", title);
        PipeJson::setText(object, "text", text);
        PipeJson::setText(object, "icon", icon);
        PipeJson::setNumber(object, "iconindex", iconindex);
        return object;
    });
}

bool GF_CHangeLanguagePipeApp(const QString& language) {
    if (GV_PipeBridgeStarted.load() == 0)
        return false;
    return SendCompanionOneKey(ToBridge("GF_CHangeLanguagePipeApp"), QStringLiteral("CHANGELANG"), "language", language);
}

bool GF_SendMakeMeForeground(uint64_t handle) {
    return SendCompanionOneKey(ToBridge("GF_SendMakeMeForeground"), QStringLiteral("WAKEUPME"), "handle",
                               QString::number(handle));
}
