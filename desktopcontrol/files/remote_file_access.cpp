#include "desktopcontrol/files/remote_file_access.h"

#include "desktopcontrol/files/host_file_operations.h"
#include "foundation/folder_tree.h"
#include "transport/peer_gate.h"
#include "transport/peer_interface.h"

bool PeerMayChangeFiles(const std::shared_ptr<IPeer>& Peer) { return PeerGate::Admits(Peer.get(), PeerAction::FileManager); }

TDeleteOutcome DeleteListItem(const QString& Item, const QString& Prefix,
                              const std::function<void(const QString&)>& Log) {
    TDeleteOutcome outcome;
    outcome.Folder = Item.startsWith(QLatin1Char('.'));
    outcome.Name = outcome.Folder ? Item.mid(1) : Item;
    Log(Prefix + (outcome.Folder ? QStringLiteral("Delete Directory ") : QStringLiteral("Delete file ")) + outcome.Name);
    const QString local = PeerPathToLocalPath(outcome.Name);
    if (local.isEmpty()) {
        Log(Prefix + QStringLiteral("no place here is named ") + outcome.Name.left(300));
        return outcome;
    }
    if (outcome.Folder) {
        // The root of a drive is no folder a list may empty.
        outcome.Removed = local != QLatin1String("/") && FolderExists(local) && DeleteFolderTree(local);
    } else {
        outcome.Removed = RemoveFileEntry(local);
    }
    return outcome;
}
