#pragma once
// Drop-target detection on X: which window is under the pointer when a controller drops files.
//
// X has no shell windows that could be asked for the folder they show or their selection. The
// root window, or a window that declares itself the desktop (_NET_WM_WINDOW_TYPE_DESKTOP), is the
// desktop: the detection finds the desktop folder. Any other window is a file-manager target
// whose folder cannot be read: nothing is found and the handler is not called.
//
// Detections run one after the other on the source's own executor, whose destruction waits for
// the one that runs; each opens its own guarded X connection (a lost server ends that detection,
// never the process).

#include "desktopcontrol/drop_path_source.h"
#include "platform/sequenced_executor.h"

#include <QStringList>
#include <memory>
#include <mutex>
#include <string>

class XDropPathSource final : public IDropPathSource {
public:
    enum TTarget { NoTarget = 0, QueryIsDesktop = 1, QueryIsExplorer = 2 };

    // DisplayName empty: the DISPLAY of the process.
    explicit XDropPathSource(std::string DisplayName = {});

    void SetDesktopPath(const QString& Path) override;
    void SetOnData(TOnData OnData) override;
    void MouseTrapCB() override;

    // The classification of the window under the pointer on the display; NoTarget without a
    // display. Any thread.
    TTarget ClassifyTargetUnderCursor() const;
    // The paths the last detection found.
    QStringList LastPaths() const;

private:
    void Detect();

    const std::string FDisplayName;
    mutable std::mutex FLock;  // guards the three below
    QString FDesktopPath;
    TOnData FOnData;
    QStringList FPath;
    SequencedExecutor FDetections{QStringLiteral("XDropPathSource")};  // last: ends before the members above go
};
