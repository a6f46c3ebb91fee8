#pragma once
// The session component's part in a file transfer: it reads the file-transfer commands, chunk
// packets and folder listings a peer sends and calls the engine for each; every answer to the
// peer is the engine's to decide and send. Kept here so that
// every session component (and the tests) dispatch the same way.
//
// Every handler runs on the thread that delivers the message (never the main thread), never
// throws, and drops (with a log line) what it cannot read.

#include "transport/transfer_session.h"
#include "transport/peer_command.h"

#include <QByteArray>
#include <QString>

class TZRTCFileTransfer;

class FileTransferDispatcher {
public:
    // The most lines of a folder listing taken; the rest is dropped with a log line.
    static constexpr int kMaxListingLines = 100000;

    FileTransferDispatcher(TZRTCFileTransfer& Engine, ITransferSession& DesktopControl);

    // A text from the command channel. True when it was a file-transfer command of the catalogue
    // (handled, refused or dropped); false for other text, which the caller handles.
    bool HandleText(const QString& idPeer, const QString& Text);
    // A file-chunk packet without its tag byte.
    void HandleChunkPacket(const QString& idPeer, const QByteArray& Packet);
    // A file list without its tag byte: the list-type byte, then lines ending in CR LF. A list of
    // type 'S' answers "SendMeDir": its files are prepared for fetching, each into its folder.
    void HandleFileList(const QString& idPeer, const QByteArray& List);

    // Whether the peer may have this side carry out a request on its files (PeerGate): a
    // controller by the rights this side granted it, a host only for what this side's user chose
    // to send it (a file offered by a drop or on the clipboard, a folder listed for it). What
    // this side chose for that peer passes for a controller too. A request of a peer the session
    // does not hold is refused; every step of a transfer under way passes. A refusal is logged.
    bool RequestAllowed(const QString& idPeer, const PeerCommand& command);

private:
    // This side's user chose what the request names: a file or folder offered to that peer, a
    // folder chosen for its files.
    bool ChosenHere(const QString& idPeer, const PeerCommand& command);
    void Dispatch(const QString& idPeer, const PeerCommand& command, bool fromJson);
    void AnswerClipboardFileRequest(const QString& idPeer, const PeerCommand& command);
    // The line each form's dispatcher logs for a command before the engine call (none for most).
    void LogCommand(const PeerCommand& command, bool fromJson);
    void DispatchStart(const QString& idPeer, const PeerCommand& command);
    void DispatchEnd(const QString& idPeer, const PeerCommand& command);
    void DispatchStop(const QString& idPeer, const PeerCommand& command);
    void AnswerInfoFile(const QString& idPeer, const PeerCommand& command);
    void AnswerProgress(const QString& idPeer, const PeerCommand& command);
    QString PeerDevice(const QString& idPeer);

    TZRTCFileTransfer& _Engine;
    ITransferSession& _DesktopControl;
};
