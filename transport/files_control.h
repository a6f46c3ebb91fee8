#pragma once
// A thread-safe registry of running transfers keyed by file identifier (the engine's queue and
// request lists), handed out in the order they were added. Reads shared, changes exclusive.

#include "transport/file_control.h"
#include "transport/insertion_ordered_registry.h"

struct FileControlKey {
    QString operator()(const IFileControlPtr& control) const { return control->Facts().Id; }
};

class TFilesControl : public InsertionOrderedRegistry<IFileControl, FileControlKey> {
public:
    bool TryGetControl(const QString& Id, IFileControlPtr& FileC) const { return TryGet(Id, FileC); }
    // Proc runs under the shared lock: it must not add or remove entries of this registry.
    bool WithFileControl(const QString& Id, const std::function<void(const IFileControlPtr&)>& Proc) const {
        return With(Id, Proc);
    }
};
