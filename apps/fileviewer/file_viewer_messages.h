#pragma once
// The file-transfer viewer's pipe words: what the main program sends it, read once into one type
// per message, and the lines it sends back. The only place these words are written or read. The
// pipe is outside input: every value is checked here, where it enters (sizes, numbers, choices).

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>
#include <vector>

namespace FileViewerWords {

struct ShowApp {};
// SETCLIP: a peer's clipboard text for the local clipboard.
struct SetClipboardText {
    QString text{};
};
enum class Direction { Send, Receive };
// FILETRANS: one event of a transfer, keyed by its file identifier.
struct TransferEvent {
    QString idFile{};
    QString fileName{};     // the bare name, whatever folder the line gave with it
    QString namedPath{};    // the name as the line gave it: at the end, the received file's whole path
    QString destination{};  // the folder, as the main program wrote it
    QString peer{};
    Direction direction = Direction::Send;
    QString status{};       // "WAITING", "TRANSFERING", "COMPLETED", ... as sent
    int progress = 0;     // 0..100
    qint64 size = 0;      // bytes, never negative
    bool onClipboard = false;
    bool dragDropFile = false;
};
// SETSHCLIP: whether the local clipboard is shared with peers.
struct ShareClipboard {
    bool share = false;
};
// CTRDISCONNECT: a controller left this host.
struct ControllerLeft {
    QString peer{};
};
struct ChangeLanguage {
    QString language{};
};
struct DebugMode {
    bool on = false;
};
// STOCLIP: receiving clipboard files stopped.
struct StopClipboardFiles {};
// One file or folder of a clipboard list, in the wire's terms.
struct ClipboardFile {
    QString idFile{};        // in PREPARECLIPFILE, for a file ("F")
    QString folder{};        // a wire path ("C:\home\u")
    QString relativePath{};  // below the folder's parent, the folder's own name first ("dir\sub")
    QString fileName{};      // a bare name
    QString type{};          // "F" file, "D" folder
    qint64 size = 0;
    QString lastWrite{};

    // The file's whole wire path: the folder and the name, or, with a relative path, that path
    // below the folder's parent.
    QString wirePath() const;
};
// PREPARECLIPFILE: a peer's clipboard files, to be fetched and placed on the local clipboard.
struct PrepareClipboardFiles {
    QString peer{};
    std::vector<ClipboardFile> files{};
};

using Message = std::variant<ShowApp, SetClipboardText, TransferEvent, ShareClipboard, ControllerLeft, ChangeLanguage,
                             DebugMode, StopClipboardFiles, PrepareClipboardFiles>;

// Limits of what a line may carry: longer texts are refused, not cut.
inline constexpr qsizetype kMaxClipboardTextUnits = qsizetype(8) << 20;  // UTF-16 units
inline constexpr qsizetype kMaxNameUnits = 4096;
inline constexpr int kMaxClipboardFiles = 1000;

// The message a line holds; nothing for a line that is not one of ours or breaks a limit.
std::optional<Message> Read(const QString& line);

// Lines to the main program.
QString WhoIAm();
QString ClipboardTextChanged(const QString& text);              // CLIPCHANGETXT
// ABORTDDF; the peer lets the main program find the desktop viewer whose session runs the file.
QString AbortDragDropFile(const QString& idFile, const QString& peer);
QString AbortClipboardFiles(const QString& peer, const QStringList& idFiles);  // ABORTCLIP
QString ClipboardFilesChanged(const std::vector<ClipboardFile>& files);       // CLIPCHANGE
QString FetchClipboardFile(const QString& peer, const QString& completePath, qint64 size);  // RECLFI

}  // namespace FileViewerWords
