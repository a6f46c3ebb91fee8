#include "transport/file_transfer_completion.h"

#include "foundation/wire_path.h"
#include "platform/advisory_file_lock.h"
#include "transport/peer_command.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

int DigitsOr(const QString& text, int from, int count, int fallback) {
    bool ok = false;
    const int value = text.mid(from, count).toInt(&ok);
    return ok ? value : fallback;
}

// "yyyymmddhhnnss" in local time; a part that is not a number reads 0 (year) or 1 (the others).
QDateTime LastWriteFromText(const QString& text) {
    const QDate date(DigitsOr(text, 0, 4, 0), DigitsOr(text, 4, 2, 1), DigitsOr(text, 6, 2, 1));
    const QTime time(DigitsOr(text, 8, 2, 1), DigitsOr(text, 10, 2, 1), DigitsOr(text, 12, 2, 1));
    return QDateTime(date, time, Qt::LocalTime);
}

}  // namespace

void FileTransferCompletion::StartVerification(const IFileControlPtr& record, TransferCaller CallerType) {
    FVerifications.Launch([this, record, CallerType](std::stop_token) {
        try {
            FinalizeFile(record, CallerType);
        } catch (const std::exception& e) {
            F.WriteLog(
                QStringLiteral("[FileTransferCompletion.StartVerification] EX ") + QString::fromUtf8(e.what()), true);
        }
    });
}

// The content goes to its place: a clipboard file another process took in its sections stays
// there; any other file is checked against the sender's checksum (when one was sent) and moved
// there from its temporary file, an empty one included.
bool FileTransferCompletion::SaveReceivedFile(const IFileControlPtr& record, bool inSections, QString& failure) {
    if (inSections) {
        record->CloseMapping();
        return true;
    }
    const QString announced = record->State().Checksum;
    if (!announced.isEmpty() && announced != QLatin1String("-1") && record->GetSize() > 0) {
        const QString received = record->CalculateReceivedFileChecksum();
        if (received.compare(announced, Qt::CaseInsensitive) != 0) {
            failure = QStringLiteral("checksum ") + received + QStringLiteral(" <> ") + announced;
            record->ReleaseFile(false);
            record->RemoveTempFile();  // never resumed from
            return false;
        }
    }
    record->ReleaseFile(false);
    if (record->GetSize() == 0) {
        // An empty file too is made as a temporary file first: an existing destination is
        // replaced by the rename of a completed transfer, never emptied in place.
        if (!record->CreateEmptyTempFile(failure))
            return false;
    }
    if (!record->SaveFileFromMemory()) {
        failure = QStringLiteral("not saved");
        return false;
    }
    return true;
}

void FileTransferCompletion::FinalizeFile(const IFileControlPtr& record, TransferCaller CallerType) {
    if (!record)
        return;
    const QString id = record->Facts().Id;
    const TTRansferType type = record->Facts().TransferType;
    record->SetFileTransferStatus(FTS_Verifying);
    F.WriteLog(QStringLiteral("[FinalizeFile] ") + id + QStringLiteral(" ReleaseFile "), false);
    QString failure;
    bool saved = false;
    const bool inSections = record->HeldInSections() && !record->State().Compression.isEmpty();
    FWrites.WithWritesHeld([&] { saved = SaveReceivedFile(record, inSections, failure); });
    const bool clipboard = record->Facts().OnClipboard;
    if (saved) {
        F.WriteLog(QStringLiteral("[FinalizeFile]: ") + id + QStringLiteral(" Completed successfully."), false);
        if (!inSections) {
            F.WriteLog(record->ApplyFolderPermissions()
                                 ? QStringLiteral("[FinalizeFile]: SetFolderSecurityInfo success")
                                 : QStringLiteral("[FinalizeFile]: SetFolderSecurityInfo not success"),
                             false);
            const QString lastWrite = record->State().LastWriteTime;
            if (!lastWrite.isEmpty())
                F.WriteLog(record->SetLastWriteTime(LastWriteFromText(lastWrite))
                                     ? QStringLiteral("[FinalizeFile]: SetLastWriteTime success ")
                                     : QStringLiteral("[FinalizeFile]: SetLastWriteTime EX: ") + lastWrite,
                                 false);
        }
        // The time is in place before the sender hears of the end.
        const bool sent = SendFileStatusToPeer({.idPeer = record->Facts().IdPeer,
                                                        .idFile = id,
                                                        .FileName = record->Facts().FileName,
                                                        .FileSize = record->GetSize(),
                                                        .TransferType = type,
                                                        .CallerType = CallerType,
                                                        .Status = FTS_Completed,
                                                        .OnFileTransfer = record->Facts().OnFileTransfer,
                                                        .OnClipboard = clipboard});
        F.WriteLog(QStringLiteral("[FinalizeFile]: ") + id + QStringLiteral(" msg to peer ") +
                             record->Facts().IdPeer +
                             (sent ? QStringLiteral(" sended.") : QStringLiteral(" not sended.")),
                         false);
        record->SetFileTransferStatus(FTS_Completed);
        F.WriteLog(QStringLiteral("[FinalizeFile] DeleteFileFromList FTS_Completed ") + id, false);
        F.DeleteFileFromList(id, FTS_Completed, ReceivingListOf(CallerType), CallerType);
        return;
    }
    F.WriteLog(QStringLiteral("[FinalizeFile]:") + id + QStringLiteral(" Failed to save file to ") +
                         record->Facts().FileName + QStringLiteral(" - ") + failure,
                     true);
    // Stopped while it was being put in place (the stop takes the partial copy away): the stop
    // ends it as cancelled on both sides. A failure sent as well could reach the sender first and
    // end there, as "in use", a file its user or the peer had cancelled.
    if (record->GetStopToTransferFile())
        return;
    // A file whose content is wrong failed; one that could not be put in place is taken to be in
    // use there. Either way the sender hears of it, whoever started the transfer.
    const TZRTCFileTrasnferStatus status =
        (clipboard || failure.startsWith(QLatin1String("checksum"))) ? FTS_FileError : FTS_FileInUse;
    SendFileStatusToPeer({.idPeer = record->Facts().IdPeer,
                                  .idFile = id,
                                  .FileName = record->Facts().FileName,
                                  .FileSize = record->GetSize(),
                                  .TransferType = type,
                                  .CallerType = CallerType,
                                  .Status = status,
                                  .OnFileTransfer = record->Facts().OnFileTransfer,
                                  .OnClipboard = clipboard});
    record->SetFileTransferStatus(status);
    F.DeleteFileFromList(id, status, ReceivingListOf(CallerType), CallerType);
}

void FileTransferCompletion::FailReceivedFile(const IFileControlPtr& record, TransferCaller CallerType) {
    const QString id = record->Facts().Id;
    F.WriteLog(QStringLiteral("[WriteFileChunk] ") + id + QStringLiteral(" chunk refused: the file fails"), true);
    SendFileStatusToPeer({.idPeer = record->Facts().IdPeer,
                                  .idFile = id,
                                  .FileName = record->Facts().FileName,
                                  .FileSize = record->GetSize(),
                                  .TransferType = record->Facts().TransferType,
                                  .CallerType = CallerType,
                                  .Status = FTS_FileError,
                                  .OnFileTransfer = record->Facts().OnFileTransfer,
                                  .OnClipboard = record->Facts().OnClipboard});
    record->SetFileTransferStatus(FTS_FileError);
    F.DeleteFileFromList(id, FTS_FileError, ReceivingListOf(CallerType), CallerType);
}

bool FileTransferCompletion::SendFileStatusToPeer(const FileStatusParams& p) {
    PeerCommand command;
    command.CallerType = p.CallerType;
    command.FileId = p.idFile;
    if (p.Status == FTS_Completed) {
        command.Command = PeerCommandType::FileComplete;
        command.StatusCode = QStringLiteral("0");
    } else if (p.Status == FTS_FileError || p.Status == FTS_FileInUse) {
        command.Command = PeerCommandType::VerFFailed;
        command.Fname = p.FileName;
        command.FileSize = p.FileSize;
        command.FileInUse = p.Status == FTS_FileInUse;
        command.OnFileTransfer = p.OnFileTransfer;
        command.OnClipboard = p.OnClipboard;
        command.TransferType = TransferTypeLetter(p.TransferType);
    } else {
        return false;
    }
    return F.Send(p.idPeer, command);
}
