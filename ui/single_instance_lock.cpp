#include "ui/single_instance_lock.h"

#include "platform/data_roots.h"

#include <QDir>

SingleInstanceLock::SingleInstanceLock() {
    const QString folder = DataRoots::runtimeFolder();
    QDir().mkpath(folder);
    FPath = QDir(folder).filePath(QLatin1String(kFileName));
    FLock = std::make_unique<InterprocessPathLock>(FPath, InterprocessPathLock::Mode::Exclusive,
                                                   std::chrono::milliseconds(0), true);
    if (FLock->isLocked()) {
        FState = {true, false};
    } else if (FLock->errorText() == QLatin1String("timed out")) {
        FState = {true, true};
    } else {
        FState = {false, false};
        FLock.reset();
    }
}
