#pragma once
// A file the transfer engine has been asked to send or fetch and has not started yet: the
// pending entry the scheduler later turns into a running transfer (IFileControl). It carries the
// same file identifier as that transfer. Only the engine changes an entry, from one thread at a
// time; entries have no lock of their own.

#include "transport/file_transfer_types.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace ZRTC {
class TTxtFileLog;
}

class IFileInfo {
public:
    virtual ~IFileInfo() = default;
    virtual QString GetID() const = 0;           // the file identifier
    virtual QString GetDestPath() const = 0;     // destination folder on the receiving peer
    virtual QString GetFileName() const = 0;     // local path (send) or path on the other peer (fetch)
    virtual int64_t GetSize() const = 0;
    virtual bool GetTransferComplete() const = 0;
    virtual QString GetHost() const = 0;         // identifier of the other peer
    virtual bool GetTransferStopped() const = 0;
    virtual TTRansferType GetTransferType() const = 0;
    virtual int32_t GetProgress() const = 0;
    virtual int32_t GetAttempt() const = 0;
    virtual bool GetLogActive() const = 0;
    virtual QString GetLogPath() const = 0;
    virtual bool GetDebugOn() const = 0;
    virtual QString GetDeviceSource() const = 0;  // device kinds of the sending and receiving peers
    virtual QString GetDeviceDest() const = 0;
    virtual bool GetOnFileTransfer() const = 0;   // belongs to the file-transfer window
    virtual bool GetOnClipboard() const = 0;      // belongs to a clipboard paste
    virtual void SetDestPath(const QString& value) = 0;  // the identifier is not recomputed
    virtual void SetTransferComplete(bool value) = 0;
    virtual void SetTransferStopped(bool value) = 0;
    virtual void SetProgress(int32_t value) = 0;
    virtual void SetAttempt(int32_t value) = 0;
    // The first activation with a non-empty log path creates the entry's own text log
    // (log path + "TFileInfo", ".log").
    virtual void SetLogActive(bool value) = 0;
    virtual void SetLogPath(const QString& value) = 0;
    virtual void SetDebugOn(bool value) = 0;
};

using IFileInfoPtr = std::shared_ptr<IFileInfo>;

class TFileInfo final : public IFileInfo {
public:
    // What a pending entry is made of.
    struct Params {
        bool OnFileTransfer = false;
        QString IdDesktopControl;  // this side's own peer identifier
        QString FileName;
        QString DestPath;
        int64_t Size = 0;
        QString Host;          // the other peer
        bool Receive = false;  // fetched from the other peer (else sent to it)
        QString DeviceSource;
        QString DeviceDest;
        bool OnClipboard = false;
        bool DebugMode = false;
        bool ActiveLog = false;
        QString LogPath;
    };
    // The identifier is MakeTransferFileId of FileName, Host, IdDesktopControl, DestPath and
    // DeviceDest: the same inputs in the same order as the running transfer uses. ActiveLog is
    // stored without creating the log.
    explicit TFileInfo(const Params& params);
    ~TFileInfo() override;

    static IFileInfoPtr create(const Params& params);

    QString GetID() const override { return _ID; }
    QString GetDestPath() const override { return _destPath; }
    QString GetFileName() const override { return _fileName; }
    int64_t GetSize() const override { return _size; }
    bool GetTransferComplete() const override { return _TransferComplete; }
    QString GetHost() const override { return _Host; }
    bool GetTransferStopped() const override { return _TransferStopped; }
    TTRansferType GetTransferType() const override { return _TransferType; }
    int32_t GetProgress() const override { return _Progress; }
    int32_t GetAttempt() const override { return _attempt; }
    bool GetLogActive() const override { return _LogActive; }
    QString GetLogPath() const override { return _LogPath; }
    bool GetDebugOn() const override { return _debugOn; }
    QString GetDeviceSource() const override { return _DeviceSource; }
    QString GetDeviceDest() const override { return _DeviceDest; }
    bool GetOnFileTransfer() const override { return _OnFileTrasnfer; }
    bool GetOnClipboard() const override { return _OnClipboard; }
    void SetDestPath(const QString& value) override { _destPath = value; }
    void SetTransferComplete(bool value) override { _TransferComplete = value; }
    void SetTransferStopped(bool value) override { _TransferStopped = value; }
    void SetProgress(int32_t value) override { _Progress = value; }
    void SetAttempt(int32_t value) override { _attempt = value; }
    void SetLogActive(bool value) override;
    void SetLogPath(const QString& value) override { _LogPath = value; }
    void SetDebugOn(bool value) override { _debugOn = value; }

    // The entry's own log exists (after the first activation with a log path).
    bool HasLog() const { return _logControl != nullptr; }

private:
    QString _idDesktopCotnrol;
    QString _fileName;
    QString _destPath;
    int64_t _size = 0;
    QString _Host;
    bool _TransferComplete = false;
    bool _TransferStopped = false;
    TTRansferType _TransferType = TTSend;
    int32_t _Progress = 0;
    QString _ID;
    bool _LogActive = false;
    QString _LogPath;
    std::unique_ptr<ZRTC::TTxtFileLog> _logControl;
    bool _debugOn = false;
    int32_t _attempt = 0;
    QString _DeviceSource;
    QString _DeviceDest;
    bool _OnClipboard = false;
    bool _OnFileTrasnfer = false;
};
