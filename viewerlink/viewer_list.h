#pragma once
// GV_ViewerList: the desktop-viewer links of the outgoing sessions, at most one per controlled
// host (exact, case-sensitive match), in creation order.
//
// Threads: changed on the main thread only; any thread may look a link up or take a snapshot,
// each under the list's lock, and keeps the link it got alive for as long as it holds it.

#include "viewerlink/pipe_viewer.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TViewerList {
public:
    using Link = std::shared_ptr<TPipeViewer>;

    // Closes every link still listed (main thread).
    ~TViewerList();

    // GF_GetViewer: the host's link and its index, or nothing and -1.
    Link GF_GetViewer(const QString& hostId, int* index = nullptr) const;
    // Appends the link; false, nothing added, when its host already has one.
    bool add(Link link);
    // GF_RemoveViewer: removes the host's link (later links move up one place), closes its pipe
    // and lets it go; false when there is none.
    bool GF_RemoveViewer(const QString& hostId);
    // Removes exactly this link, when it is still listed; false otherwise (a newer link of the
    // same host stays).
    bool remove(const Link& link);
    std::vector<Link> snapshot() const;
    int size() const;

private:
    bool removeWhere(const std::function<bool(const Link&)>& match);

    mutable std::mutex FLock;  // guards FLinks
    std::vector<Link> FLinks;
};
