#pragma once
// The end of a received transfer: once every chunk is in, the file is checked and put in place
// with its folder's permissions and the source's time, and the sender is told how it went; a
// file that cannot complete ends in error on both sides. Verifications run on a few threads this
// part owns, however many files end at once. Owned by the file-transfer engine (zrtc_file_transfer.h),
// which passes in what it needs of the lists, the peers and the log.

#include "transport/chunk_write_gate.h"
#include "transport/file_control.h"
#include "transport/file_transfer_basics.h"
#include "transport/file_transfer_calls.h"
#include "transport/file_transfer_workers.h"
#include "transport/file_transfer_types.h"

#include <QString>

class FileTransferCompletion {
public:
    // Writes: held while a received file is put in place, so no late chunk writes into it.
    FileTransferCompletion(FileTransferBasics Basics, ChunkWriteGate& Writes) : F(std::move(Basics)), FWrites(Writes) {}

    // Verifies and finalises the file on a thread of this part; the caller never waits.
    void StartVerification(const IFileControlPtr& record, TransferCaller CallerType);
    // Puts a completely received file in place and tells the sender how it went; the file leaves
    // its list with its final status.
    void FinalizeFile(const IFileControlPtr& record, TransferCaller CallerType);
    // Ends a received file that cannot complete (a chunk that does not decode), on both sides.
    void FailReceivedFile(const IFileControlPtr& record, TransferCaller CallerType);
    // Tells the sender how a received file ended: "FileComplete" for FTS_Completed, "VerFFailed"
    // for FTS_FileError and FTS_FileInUse; false for any other status or when nothing was sent.
    bool SendFileStatusToPeer(const FileStatusParams& p);
    // Stops every verification still running and waits for it. Not from a verification.
    void StopAndWait() { FVerifications.StopAndWait(); }

private:
    bool SaveReceivedFile(const IFileControlPtr& record, bool inSections, QString& failure);

    FileTransferBasics F;
    ChunkWriteGate& FWrites;
    FileTransferWorkers FVerifications{8};  // internally synchronised
};
