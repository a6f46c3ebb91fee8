#include "desktopcontrol/controls.h"

#include <mutex>

int32_t TControls::Count() const {
    std::shared_lock lock(FLock);
    return int32_t(FMap.size());
}

bool TControls::IsControl(const QString& id) const {
    std::shared_lock lock(FLock);
    return FMap.contains(id);
}

void TControls::AddOrReplace(const IControlPCPtr& Control) {
    if (!Control)
        return;
    const QString id = Control->GetIdRemote();
    std::unique_lock lock(FLock);
    FMap.insert_or_assign(id, Control);
}

IControlPCPtr TControls::RemoveById(const QString& Id) {
    std::unique_lock lock(FLock);
    const auto found = FMap.find(Id);
    if (found == FMap.end())
        return nullptr;
    IControlPCPtr taken = std::move(found->second);
    FMap.erase(found);
    return taken;
}

bool TControls::Remove(const IControlPCPtr& Control) {
    if (!Control)
        return false;
    const QString id = Control->GetIdRemote();
    std::unique_lock lock(FLock);
    const auto found = FMap.find(id);
    if (found == FMap.end() || found->second != Control)
        return false;
    FMap.erase(found);
    return true;
}

void TControls::Clear() {
    // The references are dropped outside the lock: a controller's destruction runs no code of
    // ours, but it need not hold up the readers either.
    std::unordered_map<QString, IControlPCPtr> taken;
    {
        std::unique_lock lock(FLock);
        taken.swap(FMap);
    }
}

bool TControls::TryGetControl(const QString& Id, IControlPCPtr& Con) const {
    std::shared_lock lock(FLock);
    const auto found = FMap.find(Id);
    Con = found != FMap.end() ? found->second : nullptr;
    return Con != nullptr;
}

std::vector<IControlPCPtr> TControls::ToArray() const {
    std::shared_lock lock(FLock);
    std::vector<IControlPCPtr> snapshot;
    snapshot.reserve(FMap.size());
    for (const auto& [id, control] : FMap)
        snapshot.push_back(control);
    return snapshot;
}

bool TControls::WithControl(const QString& Id, const std::function<void(const IControlPCPtr&)>& Proc) const {
    if (!Proc)
        return false;
    std::shared_lock lock(FLock);
    const auto found = FMap.find(Id);
    if (found == FMap.end())
        return false;
    Proc(found->second);
    return true;
}
