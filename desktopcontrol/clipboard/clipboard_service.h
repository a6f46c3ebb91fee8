#pragma once
// The clipboard of a session, both ways: a peer's copied text or files raised to the program
// (OnReceiveClipboard), this desktop's text sent to a controller that asks for it and may share
// the clipboard, a controller's paste and read requests handed to the program, and where a
// controller dropped files on this desktop (drop_path_source.h).
//
// Executor: none of its own. Each call runs on its caller's thread: a peer's message on that
// peer's dispatch thread (the router's), the program's calls on theirs. Reading this desktop's
// clipboard may wait for the main thread, so it is never done on a thread the session's owner
// waits for. Its state is three texts, each a snapshot under its own lock.

#include "desktopcontrol/drop_path_source.h"
#include "desktopcontrol/session/session_parts.h"
#include "foundation/guarded_value.h"

#include <QByteArray>
#include <QString>
#include <memory>

class IClipboard;
class IPeer;

class ClipboardService {
public:
    using TPeerRef = std::shared_ptr<IPeer>;

    ClipboardService(SessionParts Parts, std::shared_ptr<IDropPathSource> DropPaths);
    // The drop detector reports to nobody any more.
    ~ClipboardService();
    ClipboardService(const ClipboardService&) = delete;
    ClipboardService& operator=(const ClipboardService&) = delete;

    // --- From a peer (its dispatch thread) -------------------------------------------------------
    // Copied text, read by the sender's version's rule; raised as "CLIPTXT" when not empty, and
    // only when the program listens.
    void ReceivedText(const TPeerRef& Sender, const QByteArray& Data);
    // Copied files: their names as UTF-16LE text, raised as "CLIPFILE".
    void ReceivedFiles(const TPeerRef& Sender, const QByteArray& Data);
    // A controller asks for this desktop's text: sent when it shares the clipboard and the text
    // is not empty, in the form its version reads.
    void TextRequested(const TPeerRef& Sender, const QString& idPeer);
    // A controller asks for the files it copied here: only noted in the log.
    void FilesRequested(const QString& idPeer);
    // A controller's read or paste request, raised with Format ("READ", "ACSPEPASTE") while the
    // client still holds the peer.
    void RaiseRequest(const TPeerRef& Sender, const QString& idPeer, const QString& Format);

    // --- The program's calls (any thread) ------------------------------------------------------
    // This desktop's plain text as UTF-8; empty when there is none or it cannot be read (logged
    // "[GetClibBoard] EX1: " or "EX2: "). A windowing clipboard is read on the main thread, which
    // must then not be waiting for the caller.
    QByteArray LocalText();
    // The text in 63000-byte pieces (secure_pack_send.h); true when every piece went.
    bool SendText(const QString& idPeer, const QByteArray& Data, int MSTimeOut);
    // This desktop's text to the peer in one clipboard message; nothing for none or an empty text.
    void SendLocalText(const QString& idPeer);
    // "|ACSPEPASTE|" to the peer; nothing for none.
    void SendSpecialPaste(const TPeerRef& Peer);
    // Raises the format for the client's peer of that id with no value; nothing for a peer the
    // client does not hold or when the program does not listen.
    void RaiseFormat(const QString& idPeer, const QString& Format);

    // --- Its texts --------------------------------------------------------------------------------
    QString TemporaryPath() const { return FTemporaryPath; }
    void SetTemporaryPath(const QString& Value) { FTemporaryPath = Value; }
    // The paths the drop detector found last, each ended by CR LF.
    QString LastDropPaths() const { return FLastDropPaths->get(); }
    void SetLastDropPaths(const QString& Value) { *FLastDropPaths = Value; }
    QString TextOnLogon() const { return FTextOnLogon; }
    void SetTextOnLogon(const QString& Value) { FTextOnLogon = Value; }
    // The folder the drop detector reports when files were dropped on the desktop itself.
    void SetDesktopFolder(const QString& Path) { FDropPaths->SetDesktopPath(Path); }

private:
    QByteArray ReadText(IClipboard& Clipboard);

    SessionParts FParts;
    const std::shared_ptr<IDropPathSource> FDropPaths;
    GuardedValue<QString> FTemporaryPath;
    GuardedValue<QString> FTextOnLogon;
    // Shared with the detector's report, which may still run while the service goes.
    const std::shared_ptr<GuardedValue<QString>> FLastDropPaths = std::make_shared<GuardedValue<QString>>();
};
