// Cost of the headless start-up on a fresh data root: the command-line switches, the program's
// folders, both databases (created, with their schema and upgrades) and the whole set of globals
// (which adds the logs, the session user's folders, a reopened user database and the system
// facts). Opening one TDBUser, on a fresh folder and on an existing file, is measured in the same
// run as the unit the database steps are made of: SQLCipher's key derivation dominates them.

#include "foundation/command_line_switches.h"
#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/program_folders.h"
#include "foundation/start_up_databases.h"
#include "foundation/start_up_globals.h"
#include "foundation/txt_file_log.h"
#include "platform/data_roots.h"
#include "tests/support/start_up_reset.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

// A new data root for one iteration, made and removed outside the measured time.
class FreshRoot {
public:
    explicit FreshRoot(benchmark::State& state) : FState(state) {
        FState.PauseTiming();
        FRoot = std::make_unique<QTemporaryDir>();
        DataRoots::setDataRoot(FRoot->path());
        ResetStartUpVariables();
        FState.ResumeTiming();
    }
    ~FreshRoot() {
        FState.PauseTiming();
        ResetStartUpVariables();
        FRoot.reset();
        FState.ResumeTiming();
    }
    QString path() const { return FRoot->path(); }

private:
    benchmark::State& FState;
    std::unique_ptr<QTemporaryDir> FRoot;
};

const QStringList kArguments = {QStringLiteral("-SERVICE"), QStringLiteral("-MULTIUSER"), QStringLiteral("-DEBUGVIEWER=77"),
                                QStringLiteral("@DES=Front desk - 2nd floor"), QStringLiteral("@ORG=Acme")};

void BM_ReadCommandLineSwitches(benchmark::State& state) {
    for (auto _ : state) {
        GF_SetCommandLine(QStringLiteral("/opt/zandrex/zandrex_remote"), kArguments);
        GF_ReadCommandLineSwitches();
    }
}
BENCHMARK(BM_ReadCommandLineSwitches)->Unit(benchmark::kMicrosecond);

void BM_CreateProgramFolders(benchmark::State& state) {
    for (auto _ : state) {
        FreshRoot root(state);
        benchmark::DoNotOptimize(GF_CreateProgramFolders());
    }
}
BENCHMARK(BM_CreateProgramFolders)->Unit(benchmark::kMicrosecond);

void BM_ConnectToDatabasesFresh(benchmark::State& state) {
    for (auto _ : state) {
        FreshRoot root(state);
        state.PauseTiming();
        GF_CreateProgramFolders();
        state.ResumeTiming();
        benchmark::DoNotOptimize(GF_ConnectToDatabases());
    }
}
BENCHMARK(BM_ConnectToDatabasesFresh)->Unit(benchmark::kMillisecond);

void BM_ConnectToDatabasesExisting(benchmark::State& state) {
    QTemporaryDir root;
    DataRoots::setDataRoot(root.path());
    ResetStartUpVariables();
    GF_CreateProgramFolders();
    GF_ConnectToDatabases();
    for (auto _ : state) {
        state.PauseTiming();
        delete GV_UserDB.exchange(nullptr);
        state.ResumeTiming();
        benchmark::DoNotOptimize(GF_ConnectToDatabases());
    }
    ResetStartUpVariables();
}
BENCHMARK(BM_ConnectToDatabasesExisting)->Unit(benchmark::kMillisecond);

void BM_InitializeGlobalVariables(benchmark::State& state) {
    GF_SetCommandLine(QStringLiteral("/opt/zandrex/zandrex_remote"), {});
    GF_ReadCommandLineSwitches();
    for (auto _ : state) {
        FreshRoot root(state);
        GF_InitializeGlobalVariables();
    }
}
BENCHMARK(BM_InitializeGlobalVariables)->Unit(benchmark::kMillisecond);

void BM_OpenOneTDBUserFresh(benchmark::State& state) {
    for (auto _ : state) {
        FreshRoot root(state);
        TDBUser database(root.path());
        benchmark::DoNotOptimize(database.ConnectDB());
    }
}
BENCHMARK(BM_OpenOneTDBUserFresh)->Unit(benchmark::kMillisecond);

void BM_OpenOneTDBUserExisting(benchmark::State& state) {
    QTemporaryDir folder;
    TDBUser(folder.path()).ConnectDB();
    for (auto _ : state) {
        TDBUser database(folder.path());
        benchmark::DoNotOptimize(database.ConnectDB());
    }
}
BENCHMARK(BM_OpenOneTDBUserExisting)->Unit(benchmark::kMillisecond);

}  // namespace
