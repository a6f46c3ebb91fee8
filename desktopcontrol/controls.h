#pragma once
// The registry of the controllers connected to this host, by peer id. Read and changed from the
// main thread, the session component's workers, the cursor feed and the liveness watch, so one
// reader-writer lock guards the map. Callers that act on several controllers take a snapshot
// (ToArray) and walk it without the lock; the snapshot's references keep a controller removed
// meanwhile valid until the walk ends. Nothing calls out of the registry while holding the lock,
// except WithControl, whose procedure runs under the read lock and must not change the registry.

#include "desktopcontrol/control_pc.h"

#include <QString>
#include <functional>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

class TControls {
public:
    int32_t Count() const;
    bool IsControl(const QString& id) const;
    // Stores Control under its id, replacing an entry of the same id; null is ignored.
    void AddOrReplace(const IControlPCPtr& Control);
    // The entry taken out, or null when absent.
    IControlPCPtr RemoveById(const QString& Id);
    // Takes Control out when it is the entry registered under its id; false for null, for an
    // absent id, and for a controller that another of the same id has replaced (a stale
    // reference must not remove its successor).
    bool Remove(const IControlPCPtr& Control);
    void Clear();
    // Con is null when absent.
    bool TryGetControl(const QString& Id, IControlPCPtr& Con) const;
    // Every registered controller, each a new reference.
    std::vector<IControlPCPtr> ToArray() const;
    // Runs Proc on the controller under the read lock; false when absent or Proc is empty.
    bool WithControl(const QString& Id, const std::function<void(const IControlPCPtr&)>& Proc) const;

private:
    mutable std::shared_mutex FLock;  // guards FMap
    std::unordered_map<QString, IControlPCPtr> FMap;
};
