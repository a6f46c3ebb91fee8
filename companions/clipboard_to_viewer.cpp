#include "companions/clipboard_to_viewer.h"

#include "companions/companion_message_sender.h"
#include "companions/file_viewer_messages.h"
#include "companions/prepare_clip_file.h"
#include "foundation/clipboard_received.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"

namespace {

void Log(const QString& text, bool forced) { GF_WriteLog(QStringLiteral("[GF_SendPrepareClipFileToFileViewer]") + text, forced); }

}  // namespace

bool GF_SendPrepareClipFileToFileViewer(const QString& description, const QString& peer, const QString& device) {
    const PrepareClipFile prepared = BuildPrepareClipFile(description, {.utilsPath = GV_ClipboardUtilsFolder.get() + GV_ClipboardUtilsExeName.get(),
                                                                        .peer = peer,
                                                                        .ownId = GV_IDRemote.get(),
                                                                        .device = device});
    using Outcome = PrepareClipFile::Outcome;
    if (prepared.outcome == Outcome::NotAnObject) {
        Log(QStringLiteral(" JSONClip ex not a JSON object"), true);
        return false;
    }
    if (prepared.outcome == Outcome::NoCount)
        return false;
    Log(QStringLiteral("READ GC_CLIPFILE numfile ") + QString::number(prepared.numfiles), false);
    if (prepared.outcome == Outcome::NoFiles) {
        Log(QStringLiteral(" 0 file to set "), true);
        return false;
    }
    if (prepared.outcome == Outcome::BuildFailed) {
        Log(QStringLiteral(" JSonOBJ ex ") + prepared.error, true);
        return false;
    }
    TPipeServer* server = CompanionMessagePipe();
    return server && server->SendMSgToClient(TCT_CLIREW, prepared.line);
}

void GF_SetClipboardFromCache(const QString& device) {
    const TClipBoardReceived::TClip clip = GV_ClipBoardReceived.Clip();
    if (clip.Format == QLatin1String("CLIPTXT")) {
        GF_WriteLog(QStringLiteral("[GF_SetClipboardFromCache] GC_CLIPTXT from ") + clip.id, false);
        GF_SendClipToFileViewer(clip.AsText);
    } else if (clip.Format == QLatin1String("CLIPFILE")) {
        GF_WriteLog(QStringLiteral("[GF_SetClipboardFromCache] GC_CLIPFILE from ") + clip.id, false);
        GF_SendPrepareClipFileToFileViewer(clip.AsText, clip.id, device);
    }
    GV_ClipBoardReceived.Clear();
}
