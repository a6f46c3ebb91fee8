#pragma once
// Records what a pipe server or client raises, from whatever thread raises it, and lets a test
// wait until the events it expects have come.

#include "platform/pipe_client.h"
#include "platform/pipe_server.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

struct PipeEvent {
    enum class Kind { Connected, Data, Disconnected };
    Kind kind;
    int connectionId = 0;  // 0 for a client's events
    QString text;
    bool eol = false;
};

class PipeEventRecorder {
public:
    using Condition = std::function<bool(const std::vector<PipeEvent>&)>;

    PipeServerEvents serverEvents() {
        return {[this](int id) { add({PipeEvent::Kind::Connected, id, {}, false}); },
                [this](int id, const QString& text, bool eol) { add({PipeEvent::Kind::Data, id, text, eol}); },
                [this](int id) { add({PipeEvent::Kind::Disconnected, id, {}, false}); }};
    }
    PipeClientEvents clientEvents() {
        return {[this] { add({PipeEvent::Kind::Connected, 0, {}, false}); },
                [this](const QString& text, bool eol) { add({PipeEvent::Kind::Data, 0, text, eol}); },
                [this] { add({PipeEvent::Kind::Disconnected, 0, {}, false}); }};
    }

    bool waitFor(const Condition& done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(FLock);
        return FChanged.wait_for(lock, timeout, [&] { return done(FEvents); });
    }
    bool waitForDisconnect(int id, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return waitFor([id](const auto& events) { return countOf(events, PipeEvent::Kind::Disconnected, id) > 0; }, timeout);
    }
    bool waitForLines(int id, int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return waitFor([id, count](const auto& events) { return linesEnded(events, id) >= count; }, timeout);
    }

    std::vector<PipeEvent> events() const {
        std::lock_guard lock(FLock);
        return FEvents;
    }
    std::vector<PipeEvent> dataOf(int id) const {
        std::vector<PipeEvent> pieces;
        for (const PipeEvent& event : events())
            if (event.kind == PipeEvent::Kind::Data && event.connectionId == id)
                pieces.push_back(event);
        return pieces;
    }
    QStringList lines(int id) const { return linesOf(events(), id); }
    // The id of the n-th connection (0 = first), 0 when there is none yet.
    int connectionId(std::size_t n = 0) const {
        std::size_t seen = 0;
        for (const PipeEvent& event : events())
            if (event.kind == PipeEvent::Kind::Connected && seen++ == n)
                return event.connectionId;
        return 0;
    }
    bool waitForConnection(std::size_t n = 0, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return waitFor([n](const auto& events) { return countOf(events, PipeEvent::Kind::Connected, -1) > int(n); }, timeout);
    }

    // Lines made of the pieces up to each eol, as a caller of the layer joins them.
    static QStringList linesOf(const std::vector<PipeEvent>& events, int id) {
        QStringList lines;
        QString pending;
        for (const PipeEvent& event : events) {
            if (event.kind != PipeEvent::Kind::Data || event.connectionId != id)
                continue;
            pending += event.text;
            if (event.eol)
                lines.append(std::exchange(pending, QString()));
        }
        return lines;
    }
    // Pieces with eol of one connection: the lines a caller has seen end.
    static int linesEnded(const std::vector<PipeEvent>& events, int id) {
        int count = 0;
        for (const PipeEvent& event : events)
            count += event.kind == PipeEvent::Kind::Data && event.connectionId == id && event.eol;
        return count;
    }
    // Events of a kind for one connection (-1: any).
    static int countOf(const std::vector<PipeEvent>& events, PipeEvent::Kind kind, int id) {
        int count = 0;
        for (const PipeEvent& event : events)
            count += event.kind == kind && (id < 0 || event.connectionId == id);
        return count;
    }

private:
    void add(PipeEvent event) {
        {
            std::lock_guard lock(FLock);
            FEvents.push_back(std::move(event));
        }
        FChanged.notify_all();
    }

    mutable std::mutex FLock;  // guards FEvents
    std::condition_variable FChanged;
    std::vector<PipeEvent> FEvents;
};

// Collects the layer's log texts.
class PipeLogRecorder {
public:
    PipeLog sink() {
        return [this](const QString& text) {
            std::lock_guard lock(FLock);
            FTexts.append(text);
        };
    }
    QString text() const {
        std::lock_guard lock(FLock);
        return FTexts.join(QLatin1Char('\n'));
    }

private:
    mutable std::mutex FLock;  // guards FTexts
    QStringList FTexts;
};
