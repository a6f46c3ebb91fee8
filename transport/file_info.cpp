#include "transport/file_info.h"

#include "foundation/transfer_file_id.h"
#include "foundation/zrtc_txt_file_log.h"

TFileInfo::TFileInfo(const Params& params)
    : _idDesktopCotnrol(params.IdDesktopControl),
      _fileName(params.FileName),
      _destPath(params.DestPath),
      _size(params.Size),
      _Host(params.Host),
      _TransferType(params.Receive ? TTReceive : TTSend),
      _ID(MakeTransferFileId(params.FileName, params.Host, params.IdDesktopControl, params.DestPath,
                             params.DeviceDest)),
      _LogActive(params.ActiveLog),
      _LogPath(params.LogPath),
      _debugOn(params.DebugMode),
      _DeviceSource(params.DeviceSource),
      _DeviceDest(params.DeviceDest),
      _OnClipboard(params.OnClipboard),
      _OnFileTrasnfer(params.OnFileTransfer) {}

TFileInfo::~TFileInfo() = default;

IFileInfoPtr TFileInfo::create(const Params& params) {
    return std::make_shared<TFileInfo>(params);
}

void TFileInfo::SetLogActive(bool value) {
    if (value && !_logControl && !_LogPath.isEmpty())
        _logControl = std::make_unique<ZRTC::TTxtFileLog>(_LogPath + QStringLiteral("TFileInfo"), QStringLiteral(".log"), true);
    _LogActive = value;
}
