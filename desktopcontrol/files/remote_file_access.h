#pragma once
// What the remote file manager's host steps share: whether a peer may change this host's files,
// and the walk over a delete list on local paths.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class IPeer;

// Only a controller this side hosts, with the file right and not watching only, changes this
// side's files (PeerGate); a host never does, nor a peer this side holds no longer.
bool PeerMayChangeFiles(const std::shared_ptr<IPeer>& Peer);

// One item of a delete list: a folder is "." + its wire path, anything else a file's wire path.
struct TDeleteOutcome {
    bool Folder = false;
    QString Name;  // the wire path, without the folder's dot
    bool Removed = false;
};

// Deletes one item on its local path (a folder with all its content, a file only when it exists;
// never what a link points to). A path that names no place here removes nothing. Log gets the
// item's lines, Prefix first.
TDeleteOutcome DeleteListItem(const QString& Item, const QString& Prefix,
                              const std::function<void(const QString&)>& Log);
