#include "foundation/message_waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QStringList>
#include <gtest/gtest.h>

TEST(MessageWaits, QueuedCallRunsDuringTheWait) {
    QStringList order;
    QMetaObject::invokeMethod(qApp, [&] { order.append(QStringLiteral("queued")); }, Qt::QueuedConnection);
    QElapsedTimer stopwatch;
    stopwatch.start();
    GF_WaitWithoutBlockinApp(1'000'000);  // 100 ms
    order.append(QStringLiteral("after"));
    EXPECT_GE(stopwatch.elapsed(), 100);
    EXPECT_EQ(order, (QStringList{"queued", "after"}));
}

TEST(MessageWaits, ZeroHandlesOnlyWhatWasAlreadyWaiting) {
    QStringList order;
    QMetaObject::invokeMethod(qApp, [&] {
        order.append(QStringLiteral("waiting"));
        // Queued during the wait: it belongs to a later turn of the loop.
        QMetaObject::invokeMethod(qApp, [&] { order.append(QStringLiteral("later")); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    GF_WaitWithoutBlockinApp(0);
    EXPECT_EQ(order, QStringList{"waiting"});
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (QStringList{"waiting", "later"}));
}

TEST(MessageWaits, ProcessingWaitRunsEventsAndReportsTheTimePassed) {
    bool ran = false;
    QMetaObject::invokeMethod(qApp, [&] { ran = true; }, Qt::QueuedConnection);
    const int64_t elapsed = GF_WaitProcessingMessages(120);
    EXPECT_TRUE(ran);
    EXPECT_GT(elapsed, 120);
    EXPECT_GE(GF_WaitProcessingMessages(0), 50);  // at least one step
}
