#pragma once
// A drop detector whose findings the test decides: it keeps the desktop folder and the handler
// its owner gave it, counts the detections asked for, and reports the paths the test hands it.

#include "desktopcontrol/drop_path_source.h"

#include <mutex>

class FakeDropPathSource final : public IDropPathSource {
public:
    void SetDesktopPath(const QString& Path) override {
        std::lock_guard lock(FLock);
        FDesktopPath = Path;
    }
    void SetOnData(TOnData OnData) override {
        std::lock_guard lock(FLock);
        FOnData = std::move(OnData);
    }
    void MouseTrapCB() override {
        std::lock_guard lock(FLock);
        ++FDetections;
    }

    QString DesktopPath() const {
        std::lock_guard lock(FLock);
        return FDesktopPath;
    }
    int Detections() const {
        std::lock_guard lock(FLock);
        return FDetections;
    }
    // A detection found Paths: reported to the owner's handler on the calling thread, as the
    // detection's thread would. False when no handler is set.
    bool Find(const QStringList& Paths) {
        TOnData onData;
        {
            std::lock_guard lock(FLock);
            onData = FOnData;
        }
        if (!onData)
            return false;
        onData(Paths);
        return true;
    }
    // The handler as a detection takes it when it starts: a detection under way still calls it
    // after the owner has set another (or none).
    TOnData TakeHandler() const {
        std::lock_guard lock(FLock);
        return FOnData;
    }

private:
    mutable std::mutex FLock;  // guards everything below
    QString FDesktopPath;
    TOnData FOnData;
    int FDetections = 0;
};
