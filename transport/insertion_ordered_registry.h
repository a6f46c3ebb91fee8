#pragma once
// A thread-safe map from file identifier to a shared per-file object that hands its entries out
// in the order they were first added, so that whoever walks it (the scheduler starting pending
// files) does so in a predictable order. Reads take the lock shared, changes exclusive.

#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>

// KeyOf(const Ptr&) gives an object's key; it is read before the lock is taken.
template <class Object, class KeyOf>
class InsertionOrderedRegistry {
public:
    using Ptr = std::shared_ptr<Object>;

    int Count() const {
        std::shared_lock lock(FLock);
        return int(FMap.size());
    }

    bool Exists(const QString& id) const {
        std::shared_lock lock(FLock);
        return FMap.contains(id);
    }

    // Adds, or replaces the object under the same key keeping its place; null is ignored.
    void AddOrReplace(const Ptr& object) {
        if (!object)
            return;
        const QString key = KeyOf{}(object);
        std::unique_lock lock(FLock);
        auto found = FMap.find(key);
        if (found != FMap.end()) {
            found->object = object;
            return;
        }
        const uint64_t place = FNextPlace++;
        FMap.insert(key, Entry{place, object});
        FOrder.emplace(place, key);
    }

    // Takes the entry out and returns it; null when absent.
    Ptr RemoveById(const QString& id) {
        std::unique_lock lock(FLock);
        auto found = FMap.find(id);
        if (found == FMap.end())
            return nullptr;
        Ptr object = found->object;
        FOrder.erase(found->place);
        FMap.erase(found);
        return object;
    }

    // True when something was removed; false for null.
    bool Remove(const Ptr& object) { return object && RemoveById(KeyOf{}(object)) != nullptr; }

    void Clear() {
        std::unique_lock lock(FLock);
        FMap.clear();
        FOrder.clear();
    }

    bool TryGet(const QString& id, Ptr& object) const {
        std::shared_lock lock(FLock);
        auto found = FMap.constFind(id);
        if (found == FMap.constEnd())
            return false;
        object = found->object;
        return true;
    }

    // A snapshot in the order of first addition.
    QList<Ptr> ToArray() const {
        std::shared_lock lock(FLock);
        QList<Ptr> snapshot;
        snapshot.reserve(qsizetype(FOrder.size()));
        for (const auto& [place, key] : FOrder)
            snapshot.append(FMap.value(key).object);
        return snapshot;
    }

    // The first `count` entries in the order of first addition.
    QList<Ptr> Front(int count) const {
        std::shared_lock lock(FLock);
        QList<Ptr> first;
        for (auto it = FOrder.begin(); it != FOrder.end() && first.size() < count; ++it)
            first.append(FMap.value(it->second).object);
        return first;
    }

    // Calls proc with the entry while the shared lock is held; false when the entry is absent or
    // proc is empty. proc must not add or remove entries of this registry.
    bool With(const QString& id, const std::function<void(const Ptr&)>& proc) const {
        if (!proc)
            return false;
        std::shared_lock lock(FLock);
        auto found = FMap.constFind(id);
        if (found == FMap.constEnd())
            return false;
        proc(found->object);
        return true;
    }

private:
    struct Entry {
        uint64_t place = 0;
        Ptr object;
    };

    mutable std::shared_mutex FLock;  // guards FMap, FOrder and FNextPlace
    QHash<QString, Entry> FMap;
    std::map<uint64_t, QString> FOrder;
    uint64_t FNextPlace = 0;
};
