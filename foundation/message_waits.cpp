#include "foundation/message_waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <thread>

void GF_WaitWithoutBlockinApp(int64_t Duration) {
    using namespace std::chrono;
    const auto wait = ceil<milliseconds>(duration<int64_t, std::ratio<1, 10'000'000>>(Duration));
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::max(wait, milliseconds(0)));  // the wait asked for, with no events to run
        return;
    }
    if (wait <= milliseconds(0)) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(wait, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

int64_t GF_WaitProcessingMessages(int64_t Milliseconds) {
    QElapsedTimer stopwatch;
    stopwatch.start();
    do {
        QThread::msleep(50);  // paces the event runs over the time asked for; waits for nothing
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    } while (stopwatch.elapsed() <= Milliseconds);
    return stopwatch.elapsed();
}
