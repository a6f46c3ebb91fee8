#pragma once
// The host's clipboard relay. Copied text and files go to every connected peer that shares the
// clipboard, in the form its program version reads, and to the desktop-viewer links of this
// side's outgoing sessions; clipboard content a controller sends is placed on the local clipboard
// (older controller programs) or kept for the file-transfer viewer (newer ones).
//
// Threads: the relays run on the pipe server's thread and block for up to 3000 ms per send (per
// piece); the receive handler runs on the session component's thread and hands the clipboard
// write to the main thread. Peers and links are taken as snapshots: one added meanwhile is left
// out of that relay.

#include "ui/hostsession/host_session_links.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class IPeer;

// The peer program versions the relay tells apart (full versions: 4.3.1.1 is 40301001).
inline constexpr int32_t kClipboardTextVersion = 40301001;        // the first to take text (as UTF-8)
inline constexpr int32_t kClipboardFilesVersion = 40301002;       // the first to take files and a cache
inline constexpr int32_t kWholeClipboardTextLastVersion = 40504004;  // later ones take pieces
inline constexpr int kClipboardSendTimeoutMs = 3000;
// Tries to open the local clipboard, 50 ms apart.
inline constexpr int kClipboardOpenAttempts = 10;
inline constexpr int kClipboardOpenPauseMs = 50;

// The copied text as a peer of that version reads it: UTF-8 for exactly the first version that
// takes text, UTF-16 little-endian without byte-order mark for the later ones.
QByteArray ClipboardTextBytes(int32_t fullVersion, const QString& text);
// UTF-16 little-endian without byte-order mark.
QByteArray Utf16LeBytes(const QString& text);

struct ClipboardRelayParts {
    HostSessionLinks links{};
    // The program-wide share-clipboard flag; empty: GV_ShareClipboard.
    std::function<bool()> shareClipboard{};
    // The interactive session is locked; empty: WF_GetLockState.
    std::function<bool()> sessionLocked{};
    // GF_SetClipboardFromCache with the peer's device.
    std::function<void(const QString& device)> setClipboardFromCache{};
    // The text on the local clipboard beside the program's own empty format; false when the
    // clipboard could not be opened. Empty: the program's clipboard (PutMarkedTextOnClipboard).
    std::function<bool(const QString& text)> putTextOnClipboard{};
};

class ClipboardRelay {
public:
    explicit ClipboardRelay(ClipboardRelayParts parts);

    // SendClipBoardTXTToPeers: copied text to the peers and the viewer links.
    void SendClipBoardTXTToPeers(const QString& Text);
    // SendClipBoardFileToPeers: the file list in its new form and, when it holds plain files, in
    // the older form (else empty).
    void SendClipBoardFileToPeers(const QString& MSGJson, const QString& MSGJsonOLD);
    // RTCDesktopControlReceiveClipboard: a controller's clipboard.
    void RTCDesktopControlReceiveClipboard(const std::shared_ptr<IPeer>& Sender, const QString& ClipbrdFormat,
                                           const QString& Values);

private:
    void SendTextToPeer(IPeer& peer, const QString& Text);
    // A copy of local files as the peers get it: the list in both forms, and the files it names.
    struct Copy {
        QByteArray current;
        QByteArray older;
        QStringList localFiles;
    };
    void SendFilesToPeer(IPeer& peer, const Copy& copy);
    void SendToViewers(const QString& line, const std::function<bool(const ViewerPipeRef&)>& allowed);
    bool ShareClipboard() const;

    ClipboardRelayParts FParts;
};

// The program's clipboard: up to 10 tries 50 ms apart to open it, then emptied once and given
// the program's own format without data and the text; logged and false when it stays busy. Any
// thread (the write itself runs on the main thread).
bool PutMarkedTextOnClipboard(const QString& text);
