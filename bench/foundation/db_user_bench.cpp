// Cost of opening a TDBUser (key derivation, schema check at ConnectDB) and of one configuration
// read and one write (a committed, synced transaction) on a real encrypted file. The raw keyed
// open of the same file is the floor an open cannot go below (SQLCipher's key derivation).

#include "foundation/database_key.h"
#include "foundation/db_user.h"
#include "foundation/sqlcipher_connection.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// One database folder for the whole run, created with its schema before the first measurement.
const QString& DatabaseFolder() {
    static QTemporaryDir folder;
    static const bool created = [] {
        TDBUser database(folder.path());
        return database.ConnectDB().isEmpty();
    }();
    if (!created)
        std::abort();
    static const QString path = folder.path();
    return path;
}

void BM_RawKeyedOpen(benchmark::State& state) {
    const QString file = DatabaseFolder() + "/" + TDBUser::DatabaseFileName;
    QString reason;
    const QByteArray key = DatabaseKey::forFolder(DatabaseFolder(), reason);
    for (auto _ : state) {
        SqlCipherConnection connection;
        connection.open(file, {false, key, std::chrono::milliseconds(1000)});
    }
}
BENCHMARK(BM_RawKeyedOpen)->Unit(benchmark::kMillisecond);

void BM_OpenTDBUser(benchmark::State& state) {
    const QString& folder = DatabaseFolder();
    for (auto _ : state) {
        TDBUser database(folder);
        benchmark::DoNotOptimize(database.ConnectDB());
    }
}
BENCHMARK(BM_OpenTDBUser)->Unit(benchmark::kMillisecond);

void BM_OpenTDBUserNoCreate(benchmark::State& state) {
    const QString& folder = DatabaseFolder();
    for (auto _ : state) {
        TDBUser database(folder);
        benchmark::DoNotOptimize(database.ConnectDBNoCreate());
    }
}
BENCHMARK(BM_OpenTDBUserNoCreate)->Unit(benchmark::kMillisecond);

void BM_GetConfigValueS(benchmark::State& state) {
    TDBUser database(DatabaseFolder());
    database.ConnectDB();
    database.SetConfigValue(QStringLiteral("LanguageFile"), QStringLiteral("Italiano"), 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(database.GetConfigValueS(QStringLiteral("LanguageFile")));
}
BENCHMARK(BM_GetConfigValueS)->Unit(benchmark::kMicrosecond);

void BM_SetConfigValue(benchmark::State& state) {
    TDBUser database(DatabaseFolder());
    database.ConnectDB();
    int value = 0;
    for (auto _ : state) {
        value = (value + 1) % 4;
        benchmark::DoNotOptimize(database.SetConfigValue(QStringLiteral("SpeedSetTuning"), QString::number(value), value));
    }
}
BENCHMARK(BM_SetConfigValue)->Unit(benchmark::kMicrosecond);

}  // namespace
