#pragma once
// The longest gap between two turns of the event loop while Work runs, in milliseconds: a
// zero-time timer notes every turn. Main thread.

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

template <class Work>
double LongestStallMs(Work&& work) {
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.nsecsElapsed() - last);
        last = clock.nsecsElapsed();
    });
    turns.start();
    clock.start();
    work();
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return double(longest) / 1e6;
}
