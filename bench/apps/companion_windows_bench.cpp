// The companions' windows under load, shown offscreen: the file-transfer viewer with 10,000
// transfers and the chat with 1,000 messages in one room. For each update (a transfer's progress
// or a received message) the time it holds the main thread, from the model's change to the window
// painted again, as its longest and its 95th percentile; and the heap each row or message costs.

#include "apps/chat/chat_rooms.h"
#include "apps/chat/chat_window.h"
#include "apps/fileviewer/file_viewer_window.h"
#include "apps/fileviewer/transfer_table.h"
#include "bench/ui/widget_benchmark_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <vector>

namespace {

constexpr int kTransfers = 10000;
constexpr int kMessages = 1000;
const QString kPeer = QStringLiteral("123456789");

std::size_t HeapInUse() { return mallinfo2().uordblks; }

// One update: the work, then the event loop turned until the window has painted what changed.
template <class Work>
qint64 UpdateNs(Work&& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    QCoreApplication::processEvents();
    return clock.nsecsElapsed();
}

struct StallFigures {
    double maxMs = 0;
    double p95Ms = 0;
    double maxAt = 0;  // which update held longest (one alone, or the list's size at that moment)
};

StallFigures Figures(std::vector<qint64> ns) {
    if (ns.empty())
        return {};
    const double maxAt = double(std::max_element(ns.begin(), ns.end()) - ns.begin());
    std::sort(ns.begin(), ns.end());
    return {double(ns.back()) / 1e6, double(ns[std::size_t(double(ns.size() - 1) * 0.95)]) / 1e6, maxAt};
}

FileViewerWords::TransferEvent Transfer(int i, const QString& status, int progress) {
    return {.idFile = QStringLiteral("F%1").arg(i),
            .fileName = QStringLiteral("received file %1.bin").arg(i),
            .destination = QStringLiteral("C:\\home\\user\\Downloads"),
            .peer = kPeer,
            .direction = i % 2 ? FileViewerWords::Direction::Receive : FileViewerWords::Direction::Send,
            .status = status,
            .progress = progress,
            .size = qint64(i) * 104729};
}

// Every transfer arrives (a new row each), then each gets a progress update, then the list is
// full and new ones push the oldest finished rows out.
void BM_TransferTableUpdates(benchmark::State& state) {
    StallFigures added, progressed, pushed;
    double bytesPerRow = 0;
    for (auto _ : state) {
        const std::size_t heapBefore = HeapInUse();
        TransferTable transfers;
        FileViewerWindow window(transfers, {});
        window.show();
        QCoreApplication::processEvents();
        std::vector<qint64> times;
        times.reserve(kTransfers);
        for (int i = 0; i < kTransfers; ++i)
            times.push_back(UpdateNs([&] { transfers.apply(Transfer(i, QStringLiteral("WAITING"), 0)); }));
        added = Figures(times);
        bytesPerRow = double(HeapInUse() - heapBefore) / kTransfers;
        times.clear();
        for (int i = 0; i < kTransfers; ++i)
            times.push_back(UpdateNs([&] {
                transfers.apply(Transfer(i, i % 2 ? QStringLiteral("COMPLETED") : QStringLiteral("TRANSFERING"), 50));
            }));
        progressed = Figures(times);
        times.clear();
        for (int i = 0; i < 1000; ++i)
            times.push_back(UpdateNs([&] { transfers.apply(Transfer(kTransfers + i, QStringLiteral("WAITING"), 0)); }));
        pushed = Figures(times);
        if (transfers.rowCount() != kTransfers)
            state.SkipWithError("the list does not hold its rows");
    }
    state.counters["new_row_max_ms"] = added.maxMs;
    state.counters["new_row_p95_ms"] = added.p95Ms;
    state.counters["new_row_max_at"] = added.maxAt;
    state.counters["progress_max_ms"] = progressed.maxMs;
    state.counters["progress_p95_ms"] = progressed.p95Ms;
    state.counters["row_past_limit_max_ms"] = pushed.maxMs;
    state.counters["row_past_limit_p95_ms"] = pushed.p95Ms;
    state.counters["heap_bytes_per_row"] = bytesPerRow;
}
BENCHMARK(BM_TransferTableUpdates)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Messages of one peer arriving in its room, taken as the chat program takes one: into the rooms,
// the tabs brought up to date, the line added to the conversation.
void BM_ChatRoomMessages(benchmark::State& state) {
    StallFigures received;
    double bytesPerMessage = 0;
    for (auto _ : state) {
        const std::size_t heapBefore = HeapInUse();
        ChatRooms rooms(QStringLiteral("987654321"));
        ChatWindow window(rooms, {});
        rooms.open(kPeer, ChatWords::RoomKind::Controller);
        window.showRoom(kPeer, false);
        QCoreApplication::processEvents();
        std::vector<qint64> times;
        times.reserve(kMessages);
        for (int i = 0; i < kMessages; ++i) {
            const ChatWords::ChatMessage message{.time = QStringLiteral("2026-12-15 06:30:00"),
                                                 .text = QStringLiteral("message %1: a line of ordinary length, as people type it").arg(i),
                                                 .sender = kPeer};
            times.push_back(UpdateNs([&] {
                rooms.received(message, window.inView(kPeer));
                window.sync();
                window.lineAdded(kPeer);
            }));
        }
        received = Figures(times);
        bytesPerMessage = double(HeapInUse() - heapBefore) / kMessages;
        if (rooms.room(kPeer)->lines.size() != std::size_t(kMessages))
            state.SkipWithError("the room does not hold its messages");
    }
    state.counters["message_max_ms"] = received.maxMs;
    state.counters["message_p95_ms"] = received.p95Ms;
    state.counters["message_max_at"] = received.maxAt;
    state.counters["heap_bytes_per_message"] = bytesPerMessage;
}
BENCHMARK(BM_ChatRoomMessages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
