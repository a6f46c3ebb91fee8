#include "desktopcontrol/main_thread_check.h"

#include <QCoreApplication>
#include <QThread>

bool IsMainThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}
