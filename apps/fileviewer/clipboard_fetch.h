#pragma once
// Files a peer put on its clipboard, brought here through the transfer and then offered on the
// local clipboard: one fetch at a time (a newer list replaces the older), each file asked for once,
// and the files placed together once every one of them has ended. Main thread only.

#include "apps/fileviewer/file_viewer_messages.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class ClipboardFetch {
public:
    // The lines that ask the main program for each file of the list.
    QStringList begin(const FileViewerWords::PrepareClipboardFiles& list);
    // A transfer event: the local files to put on the clipboard once the last file of the fetch
    // ended (those that arrived whole); nothing before that, or for a transfer not of this fetch.
    std::optional<QStringList> transferred(const FileViewerWords::TransferEvent& event);
    // Receiving clipboard files stopped: the fetch is given up.
    void stop();

private:
    QString FPeer;
    QSet<QString> FPending;  // file identifiers still on their way
    QStringList FArrived;    // local paths, in the order they arrived
};
