#pragma once
// The transfers of the viewer's session, told to the file-transfer viewer through the main program
// (one FILETRANS line per event), so that the user sees the progress of a drop, of a file of the
// file panel or of a clipboard file where the transfer was started. The engine raises the events of
// transfers this side started (add, bytes, end) apart from those of clipboard files and the host's
// pulls; both become the same line.
//
// Threads: bound to the engine on the thread that created it, whose events run on that thread
// alone; `send` may be called from there.

#include "transport/file_transfer_viewer_line.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

class TZRTCFileTransfer;

class ViewerTransferReports {
public:
    explicit ViewerTransferReports(std::function<void(const QString& line)> send) : FSend(std::move(send)) {}
    // Assigns the engine's events to `reports`; an event raised once it is gone does nothing.
    static void Bind(const std::shared_ptr<ViewerTransferReports>& reports, TZRTCFileTransfer& engine);

    // The engine's events, by kind.
    void Added(const QString& idFile, const QString& idHost, int64_t size, const QString& name, const QString& dest,
               TTRansferType type);
    void Bytes(const QString& idFile, int64_t done, int64_t size);
    void Ended(const QString& idFile, const QString& idHost, int64_t size, const QString& name,
               TZRTCFileTrasnferStatus status);
    void HostEvent(const FileTransferHostEvent& event);

    // Transfers added and not ended yet.
    qsizetype Running() const { return FRunning.size(); }

private:
    void Send(const FileTransferInfo& info);

    std::function<void(const QString& line)> FSend;
    QHash<QString, FileTransferInfo> FRunning;  // by file identifier, as the last line told it
};
