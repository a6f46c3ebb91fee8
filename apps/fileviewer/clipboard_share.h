#pragma once
// The file-transfer viewer's part of clipboard sharing, on the X selection "CLIPBOARD": a peer's
// text or files put there (held by this process until something else takes the selection), and
// what the local user copies (a text, or files in a file manager's way) reported while sharing is
// on. What this process put there itself, or what the main program marked as a peer's, is never
// reported: nothing travels back to where it came from. Main thread only.

#include "apps/fileviewer/file_viewer_messages.h"
#include "ui/kit/x_event_fence.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class QClipboard;
class QMimeData;

struct ClipboardReports {
    std::function<void(const QString& text)> text{};
    std::function<void(const std::vector<FileViewerWords::ClipboardFile>& files)> files{};
};

class ClipboardShare : public QObject {
public:
    ClipboardShare(QClipboard* clipboard, bool shared, ClipboardReports reports);

    // Off at once. On once the X events already sent here are handled: a copy made just before,
    // whose news is still on its way, is not reported.
    void setShared(bool shared);
    bool shared() const { return FShared; }
    // Puts a peer's text on the clipboard, marked as a peer's.
    void placeText(const QString& text);
    // Puts local files on the clipboard as file managers take them (a URI list, and the list
    // GNOME-style file managers paste), marked as a peer's.
    void placeFiles(const QStringList& localPaths);

    // The entries of a copy of local files and folders, in the wire's terms; at most the limit.
    static std::vector<FileViewerWords::ClipboardFile> entriesOf(const QStringList& localPaths);

private:
    void changed();
    // Puts what `make` builds on the clipboard; logs when the clipboard could not be taken.
    void place(const QString& what, const std::function<QMimeData*()>& make);

    QClipboard* FClipboard;
    bool FShared;
    uint64_t FSwitches = 0;  // setShared calls so far: a later call overrides an "on" still waiting
    XEventFence FFence;
    ClipboardReports FReports;
};
