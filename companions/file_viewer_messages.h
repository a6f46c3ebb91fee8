#pragma once
// Messages to the file-transfer viewer (TCT_CLIREW), the companion that shows transfers and
// places received clipboard content. Each returns what the pipe server answered (false: the
// viewer is not registered, or the message was not built). The clipboard hand-over (SETCLIP from
// the received record, PREPARECLIPFILE) is in clipboard_to_viewer.h. Any thread.

#include "transport/file_transfer_viewer_line.h"

#include <QString>
#include <cstdint>

// The command alone; the only one sent is "SHOWAPP" (show the viewer's window).
bool GF_SendInterfaceCMDToFileViewer(const QString& command);
// CHANGELANG "launguage" (the viewer's own spelling); sent only when the viewer was started
// (GV_PID_HostViewer is not 0).
bool GF_SendChangeLangToFileViewer(const QString& language);
// DEBUGMODE "state" "1"/"0".
bool GF_SendDebugModeToFileViewer(bool state);
// STOCLIP: receiving clipboard files stopped.
bool GF_SendStopReceiveClipboardToFileViewer();
// SETSHCLIP "share" "1"/"0".
bool GF_SendShareClipboardToFileViewer(bool share);
// CTRDISCONNECT "control": the controller that left.
bool GF_SendControlDisconnectToFileViewer(const QString& control);
// SETCLIP "txt".
bool GF_SendClipToFileViewer(const QString& txt);

// FILETRANS (FileTransferObject); sent only when the viewer was started.
bool GF_SendInfoFileToViewer(const FileTransferInfo& info);
