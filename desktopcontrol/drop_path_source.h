#pragma once
// Finds where a controller dropped files on the host: the folder or the selected files under the
// pointer, or the desktop folder. The session component owns one, keeps its desktop folder equal
// to its own DesktopPath, and stores what it finds (one path per line) in LastClipPath.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class IDropPathSource {
public:
    using TOnData = std::function<void(const QStringList& Paths)>;
    virtual ~IDropPathSource() = default;
    // The folder reported when the target is the desktop and nothing is selected there.
    virtual void SetDesktopPath(const QString& Path) = 0;
    // Called on the detection's thread when a detection found at least one path.
    virtual void SetOnData(TOnData OnData) = 0;
    // Starts a detection and returns at once; a second one waits for the first.
    virtual void MouseTrapCB() = 0;
    // The detection on the X display of the process (x_drop_path_source.h).
    static std::shared_ptr<IDropPathSource> CreateDefault();
};
