#pragma once
// A file-transfer engine that only records what the session component asks of it, one line per
// call ("StopTransferFile f1 1 2"), for the component's own calls. Routing of peer commands is
// tested with the real engine (FileTransferDispatcher takes the concrete one).

#include "transport/file_transfer_interface.h"

#include <QStringList>
#include <mutex>

class RecordingFileTransfer final : public IFileTransfer {
public:
    QStringList Calls() const {
        std::lock_guard lock(FLock);
        return FCalls;
    }

    void PrepareToTransferLocalFiles(const QStringList& FilesList, const QString& idHost, const QString& DestPath,
                                     const QString& DeviceSource, const QString& DeviceDest, bool OnFileTransfer,
                                     bool Onclibpard, int32_t Attempt) override {
        Record({"PrepareToTransferLocalFiles", FilesList.join(','), idHost, DestPath, DeviceSource, DeviceDest,
                Flag(OnFileTransfer), Flag(Onclibpard), QString::number(Attempt)});
    }
    void PrepareToRequestRemoteFiles(const QStringList& FilesList, const QString& idHost, const QString& DestPath,
                                     const QString& DeviceType, bool OnFileTransfer, bool OnClipboard,
                                     int32_t Attempt) override {
        Record({"PrepareToRequestRemoteFiles", FilesList.join(','), idHost, DestPath, DeviceType, Flag(OnFileTransfer),
                Flag(OnClipboard), QString::number(Attempt)});
    }
    void ExpectClipboardFile(const QString& idPeer, const QString& wireName) override {
        Record({"ExpectClipboardFile", idPeer, wireName});
    }
    void OfferFiles(const QString& idPeer, const QStringList& LocalFiles) override {
        Record({"OfferFiles", idPeer, LocalFiles.join(',')});
    }
    void StartThreadPrepareToTransferLocalFiles(const QStringList& FilesList, const QString& idHost,
                                                const QString& DestPath, const QString& DeviceSource,
                                                const QString& DeviceDest, bool OnFileTransfer,
                                                bool Onclibpard) override {
        Record({"StartThreadPrepareToTransferLocalFiles", FilesList.join(','), idHost, DestPath, DeviceSource,
                DeviceDest, Flag(OnFileTransfer), Flag(Onclibpard)});
    }
    void StartThreadPrepareToRequestRemoteFiles(const QStringList& FilesList, const QString& idHost,
                                                const QString& DestPath, const QString& DeviceType,
                                                bool OnFileTransfer, bool OnClipboard) override {
        Record({"StartThreadPrepareToRequestRemoteFiles", FilesList.join(','), idHost, DestPath, DeviceType,
                Flag(OnFileTransfer), Flag(OnClipboard)});
    }
    void StopTransferFile(const QString& idFile, TransferList ListType, TransferCaller Caller) override {
        Record({"StopTransferFile", idFile, QString::number(int(ListType)), QString::number(int(Caller))});
    }
    int64_t GetTotalByteToReceive() override { return Recorded("GetTotalByteToReceive", 0); }
    int64_t GetTotalByteToSend() override { return Recorded("GetTotalByteToSend", 0); }
    int32_t GetTotalFileToSend() override { return Recorded("GetTotalFileToSend", 0); }
    int32_t GetTotalFileToReceive() override { return Recorded("GetTotalFileToReceive", 0); }
    void StopSendingAllFiles() override { Record({"StopSendingAllFiles"}); }
    void ResetNumFileInQueue() override { Record({"ResetNumFileInQueue"}); }
    IFileControlPtr TryGetFileInfo(TransferList ListType, const QString& IdFile) override {
        Record({"TryGetFileInfo", QString::number(int(ListType)), IdFile});
        return nullptr;
    }
    IFileControlPtr RemoveFileInfo(TransferList ListType, const QString& IdFile) override {
        Record({"RemoveFileInfo", QString::number(int(ListType)), IdFile});
        return nullptr;
    }
    void WriteLog(const QString& msg, bool Error) override { Record({"WriteLog", msg, Flag(Error)}); }
    int32_t GetnumFileInQueue() override { return Recorded("GetnumFileInQueue", 0); }
    bool GetDebugOn() override { return Recorded("GetDebugOn", false); }
    std::shared_ptr<ITransferSession> GetDesktopControl() override {
        Record({"GetDesktopControl"});
        return nullptr;
    }
    void DeleteFileFromList(const QString& idFile, TZRTCFileTrasnferStatus FileStatus, TransferList ListType,
                            TransferCaller Caller) override {
        Record({"DeleteFileFromList", idFile, QString::number(int(FileStatus)), QString::number(int(ListType)),
                QString::number(int(Caller))});
    }
    void FinalizeFile(const IFileControlPtr&, TransferCaller CallerType) override {
        Record({"FinalizeFile", QString::number(int(CallerType))});
    }

private:
    static QString Flag(bool Value) { return Value ? QStringLiteral("1") : QStringLiteral("0"); }
    void Record(const QStringList& Line) {
        std::lock_guard lock(FLock);
        FCalls << Line.join(QLatin1Char(' '));
    }
    template <class T>
    T Recorded(const char* Name, T Result) {
        Record({QLatin1String(Name)});
        return Result;
    }

    mutable std::mutex FLock;  // guards FCalls
    QStringList FCalls;
};
