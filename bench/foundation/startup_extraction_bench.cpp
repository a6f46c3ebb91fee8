// The start-up extraction (GF_ExtractDLLs) with the real native library and the language files
// this benchmark carries as the program does, against the floor of copying the same library's
// bytes from disk to disk in the same run (QFile::copy).

#include "foundation/global_vars.h"
#include "foundation/native_library_extraction.h"
#include "foundation/rcdata_resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_StartupExtraction(benchmark::State& state) {
    QTemporaryDir folder;
    GV_UserFolder = folder.path() + QStringLiteral("/");
    GV_ProgramDataFolder = folder.path() + QStringLiteral("/");
    GV_LangFolder = folder.path() + QStringLiteral("/Lang/");
    QDir().mkpath(GV_LangFolder.get());
    for (auto _ : state)
        GF_ExtractDLLs();
    const qint64 bytes = ReadRcDataResource(QStringLiteral("ZANDC")).value_or(QByteArray()).size();
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_StartupExtraction)->Unit(benchmark::kMillisecond);

void BM_PlainCopyOfTheLibrary(benchmark::State& state) {
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("source.so"));
    const QString target = folder.filePath(QStringLiteral("target.so"));
    QFile file(source);
    const QByteArray bytes = ReadRcDataResource(QStringLiteral("ZANDC")).value_or(QByteArray());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
    file.close();
    for (auto _ : state) {
        QFile::remove(target);
        QFile::copy(source, target);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_PlainCopyOfTheLibrary)->Unit(benchmark::kMillisecond);

}  // namespace
