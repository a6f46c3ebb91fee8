#include "companions/file_viewer_messages.h"

#include "companions/companion_message_sender.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"

namespace {

CompanionMessage ToViewer(const char* sender) { return {.target = TCT_CLIREW, .sender = sender, .logForm = BuildLogForm::ExLower}; }

bool ViewerStarted() { return GV_PID_HostViewer.load() != 0; }

bool SendFlag(const char* sender, const QString& verb, std::string_view key, bool value) {
    return SendCompanionMessage(ToViewer(sender), [&] {
        PipeJson::Object object = PipeJson::command(verb);
        PipeJson::setFlag(object, key, value);
        return object;
    });
}

}  // namespace

bool GF_SendInterfaceCMDToFileViewer(const QString& command) {
    return SendCompanionCommand(ToViewer("GF_SendInterfaceCMDToFileViewer"), command);
}

bool GF_SendChangeLangToFileViewer(const QString& language) {
    if (!ViewerStarted())
        return false;
    return SendCompanionOneKey(ToViewer("GF_SendChangeLangToFileViewer"), QStringLiteral("CHANGELANG"), "launguage", language);
}

bool GF_SendDebugModeToFileViewer(bool state) {
    return SendFlag("GF_SendDebugModeToFileViewer", QStringLiteral("DEBUGMODE"), "state", state);
}

bool GF_SendStopReceiveClipboardToFileViewer() {
    return SendCompanionCommand(ToViewer("GF_SendStopReceiveClipboardToFileViewer"), QStringLiteral("STOCLIP"));
}

bool GF_SendShareClipboardToFileViewer(bool share) {
    GF_WriteLog(share ? QStringLiteral("[GF_SendShareClipboardToFileViewer] Share ")
                      : QStringLiteral("[GF_SendShareClipboardToFileViewer] Not Share "),
                false);
    return SendFlag("GF_SendShareClipboardToFileViewer", QStringLiteral("SETSHCLIP"), "share", share);
}

bool GF_SendControlDisconnectToFileViewer(const QString& control) {
    return SendCompanionOneKey(ToViewer("GF_SendControlDisconnectToFileViewer"), QStringLiteral("CTRDISCONNECT"), "control", control);
}

bool GF_SendClipToFileViewer(const QString& txt) {
    return SendCompanionOneKey(ToViewer("GF_SendClipToFileViewer"), QStringLiteral("SETCLIP"), "txt", txt);
}

bool GF_SendInfoFileToViewer(const FileTransferInfo& info) {
    if (!ViewerStarted())
        return false;
    return SendCompanionMessage(ToViewer("GF_SendInfoFileToViewer"), [&] { return FileTransferObject(info); });
}
