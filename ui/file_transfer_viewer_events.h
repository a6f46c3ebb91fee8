#pragma once
// The file-transfer component's two events as the main window handles them: each event of a
// host-side transfer becomes a FILETRANS line for the file-transfer viewer (while one runs), and
// the end of receiving clipboard files becomes its STOCLIP. Both are bound into the component at
// the window's creation.
//
// Threads: any (the component reports from its workers; the pipe messages may go from any thread).

#include "companions/file_viewer_messages.h"
#include "transport/file_transfer_interface.h"

#include <optional>

// What the viewer is told of `event`; nothing while no viewer runs (`viewerPid` 0).
std::optional<FileTransferInfo> FileTransferInfoForViewer(const FileTransferHostEvent& event, int32_t viewerPid);

// ViewerTrasnferFileHostEvent and FileTransferOnStopReceiveClipboardFiles, bound into `transfer`.
class TZRTCFileTransfer;
void BindFileTransferViewerEvents(TZRTCFileTransfer& transfer);
