// The connection-history page loading 30 cards, each with a stored thumbnail of the card's
// picture size, from a real encrypted user database: the time of the whole load and the longest
// stretch the main thread spends without turning its event loop while it runs.

#include "bench/ui/longest_stall.h"
#include "bench/ui/widget_benchmark_main.h"
#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "ui/history/connection_history.h"
#include "ui/history/history_card.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int kCards = ConnectionHistory::kCardLimitOperator;

// 30 hosts, each with a thumbnail of its own colour.
bool FillHistory(TDBUser& user) {
    std::vector<uint8_t> pixels(size_t(TFRHistoryWide::kPictureWidth) * TFRHistoryWide::kPictureHeight * 3);
    for (int n = 0; n < kCards; ++n) {
        TDBUser::HistoryHostConnection entry;
        entry.host_id = QString::number(700000000 + n);
        entry.Host_computername = QStringLiteral("desk %1").arg(n);
        entry.Host_companyorganization = QStringLiteral("Organisation");
        entry.Last_connection_datetime = QStringLiteral("202603011200%1").arg(n, 2, 10, QLatin1Char('0'));
        entry.Last_connection_duration = 60 * n;
        user.InsertHistoryHostConnection(entry);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 7 + n * 31);
        if (!user.UpdateHystory(entry.host_id, 0,
                                TDBUser::RgbScreenshot{pixels.data(), qint64(pixels.size()), TFRHistoryWide::kPictureWidth,
                                                       TFRHistoryWide::kPictureHeight}))
            return false;
    }
    return true;
}

void BM_LoadThirtyHistoryCards(benchmark::State& state) {
    QTemporaryDir folder;
    TDBUser user(folder.path() + QStringLiteral("/"));
    if (!user.ConnectDB().isEmpty() || !FillHistory(user)) {
        state.SkipWithError("the user database could not be filled");
        return;
    }
    GV_UserDB = &user;
    // Signed in: the page shows 30 entries (no online states are asked here: no thread is given).
    CT_TOperatorInfo signedIn;
    signedIn.sOperatorRole = QStringLiteral("Admin");
    GV_OperatorInfo = signedIn;
    QWidget page;
    page.resize(1000, 640);
    ConnectionHistory history(&page, {}, {});
    page.show();
    double stall = 0;
    for (auto _ : state) {
        QElapsedTimer elapsed;
        elapsed.start();
        stall = std::max(stall, LongestStallMs([&] { history.Load_History(); }));
        state.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);
        if (history.cards().size() != kCards || history.cards().front()->placeholderShown()) {
            state.SkipWithError("the cards are not complete");
            break;
        }
    }
    state.counters["cards"] = kCards;
    state.counters["longest_stall_ms"] = stall;
    GV_OperatorInfo = CT_TOperatorInfo{};
    GV_UserDB = nullptr;
}
BENCHMARK(BM_LoadThirtyHistoryCards)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
