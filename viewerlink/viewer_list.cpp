#include "viewerlink/viewer_list.h"

#include <algorithm>

TViewerList::~TViewerList() {
    std::vector<Link> links;
    {
        std::lock_guard lock(FLock);
        links.swap(FLinks);
    }
    for (const Link& link : links)
        link->disconnect();
}

TViewerList::Link TViewerList::GF_GetViewer(const QString& hostId, int* index) const {
    std::lock_guard lock(FLock);
    for (std::size_t position = 0; position < FLinks.size(); ++position) {
        if (FLinks[position]->_IDHost != hostId)
            continue;
        if (index)
            *index = int(position);
        return FLinks[position];
    }
    if (index)
        *index = -1;
    return nullptr;
}

bool TViewerList::add(Link link) {
    if (!link)
        return false;
    std::lock_guard lock(FLock);
    const auto sameHost = [&](const Link& listed) { return listed->_IDHost == link->_IDHost; };
    if (std::any_of(FLinks.begin(), FLinks.end(), sameHost))
        return false;
    FLinks.push_back(std::move(link));
    return true;
}

bool TViewerList::removeWhere(const std::function<bool(const Link&)>& match) {
    Link removed;
    {
        std::lock_guard lock(FLock);
        const auto found = std::find_if(FLinks.begin(), FLinks.end(), match);
        if (found == FLinks.end())
            return false;
        removed = std::move(*found);
        FLinks.erase(found);
    }
    // Outside the lock: closing waits for the link's reader thread, which may look links up.
    removed->disconnect();
    return true;
}

bool TViewerList::GF_RemoveViewer(const QString& hostId) {
    return removeWhere([&](const Link& listed) { return listed->_IDHost == hostId; });
}

bool TViewerList::remove(const Link& link) {
    return removeWhere([&](const Link& listed) { return listed == link; });
}

std::vector<TViewerList::Link> TViewerList::snapshot() const {
    std::lock_guard lock(FLock);
    return FLinks;
}

int TViewerList::size() const {
    std::lock_guard lock(FLock);
    return int(FLinks.size());
}
