// Receiving a pushed file chunk by chunk, against writing the same bytes raw to the same disk.
//
// "Raw" writes the file in 60000-byte blocks through a plain QFile. Both end with the file's data on
// the disk (fdatasync), so the page cache does not decide the race. The chunk store writes the same
// number of bytes through WriteChunk of a receiving record in push mode ("NCOMP": raw chunks;
// "ZLIB": each chunk inflated first), with every check and the received-chunk table. Counters:
//   of_raw          our bytes per second / raw bytes per second of the same run (1.0 = no overhead)
//   peak_rss_MiB    growth of the process's peak resident memory during the run: flat (a few MiB)
//                   whatever the file size, since the chunks go to the temporary file
// The file size is ZR_BENCH_PUSH_BYTES (default 2 GiB); the files go to ZR_BENCH_DIR (default the
// system temp folder) and are deleted after each run.

#include "foundation/chunk_compression.h"
#include "transport/file_control.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <unistd.h>

namespace {

constexpr int32_t kChunk = 60000;

int64_t FileBytes() {
    bool ok = false;
    const qint64 bytes = qEnvironmentVariable("ZR_BENCH_PUSH_BYTES").toLongLong(&ok);
    return ok && bytes > 0 ? bytes : (int64_t(2) << 30);
}

QString BenchFolder() {
    const QString folder = qEnvironmentVariable("ZR_BENCH_DIR");
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

// Peak resident memory (VmHWM) in bytes; resetPeak starts a new peak from the current use.
int64_t PeakResidentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

void ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Half repeating text, half noise: zlib has some work to do.
QByteArray SampleChunk() {
    QByteArray chunk = QByteArray("a line of a pushed document\n").repeated(kChunk / 2 / 28 + 1).left(kChunk / 2);
    QRandomGenerator generator(11);
    while (chunk.size() < kChunk)
        chunk.append(char(generator.bounded(256)));
    return chunk;
}

void SyncToDisk(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        ::fdatasync(file.handle());
}

double rawBytesPerSecond = 0;

void BM_RawFileWrite(benchmark::State& state) {
    const int64_t total = FileBytes();
    const QByteArray block = SampleChunk();
    for (auto _ : state) {
        QTemporaryDir dir(BenchFolder() + QStringLiteral("/zr-bench-XXXXXX"));
        ResetPeak();
        const int64_t before = PeakResidentBytes();
        const auto start = std::chrono::steady_clock::now();
        QFile file(dir.filePath(QStringLiteral("raw.bin")));
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the benchmark folder");
            return;
        }
        for (int64_t written = 0; written < total; written += kChunk)
            file.write(block.constData(), std::min<int64_t>(kChunk, total - written));
        file.flush();
        ::fdatasync(file.handle());
        file.close();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        rawBytesPerSecond = double(total) / seconds;
        state.counters["peak_rss_MiB"] = double(PeakResidentBytes() - before) / (1 << 20);
    }
    state.SetBytesProcessed(state.iterations() * total);
}

void ReceivePushed(benchmark::State& state, const QString& compression) {
    const int64_t total = FileBytes();
    const QByteArray raw = SampleChunk();
    const QByteArray sent = compression == QLatin1String("ZLIB") ? CompressBytes(raw) : raw;
    const auto chunks = int32_t((total + kChunk - 1) / kChunk);
    const int32_t lastLength = int32_t(total - int64_t(chunks - 1) * kChunk);
    const QByteArray lastSent =
        compression == QLatin1String("ZLIB") ? CompressBytes(raw.left(lastLength)) : raw.left(lastLength);
    for (auto _ : state) {
        QTemporaryDir dir(BenchFolder() + QStringLiteral("/zr-bench-XXXXXX"));
        ResetPeak();
        const int64_t before = PeakResidentBytes();
        const auto start = std::chrono::steady_clock::now();
        const IFileControlPtr receiver =
            CreateFileControl({.OnFileTransfer = true,
                               .ChunkSize = kChunk,
                               .IdDesktopControl = QStringLiteral("111222333"),
                               .FileName = QStringLiteral("C:\\big.bin"),
                               .IdFromTo = QStringLiteral("444555666"),
                               .TempPath = dir.filePath(QStringLiteral("temp")),
                               .DeviceSource = "PC",
                               .DeviceDest = "PC",
                               .DestPath = dir.filePath(QStringLiteral("in")),
                               .FileSize = total});
        receiver->UpdateState([&](TFileTransferState& state) { state.Compression = compression; });
        receiver->SetTotalChunks(chunks);
        receiver->SetSize(total);
        for (int32_t n = 1; n <= chunks; ++n) {
            if (receiver->WriteChunk(n < chunks ? sent : lastSent, n, compression) == 0) {
                state.SkipWithError("a chunk was not written");
                return;
            }
        }
        receiver->ReleaseFile(false);
        SyncToDisk(receiver->Facts().TempFileName);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (receiver->GetReceivedChunks() != chunks)
            state.SkipWithError("chunks missing");
        state.counters["peak_rss_MiB"] = double(PeakResidentBytes() - before) / (1 << 20);
        if (rawBytesPerSecond > 0)
            state.counters["of_raw"] = (double(total) / seconds) / rawBytesPerSecond;
    }
    state.SetBytesProcessed(state.iterations() * total);
}

void BM_PushReceiveNCOMP(benchmark::State& state) { ReceivePushed(state, QStringLiteral("NCOMP")); }
void BM_PushReceiveZLIB(benchmark::State& state) { ReceivePushed(state, QStringLiteral("ZLIB")); }

}  // namespace

BENCHMARK(BM_RawFileWrite)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PushReceiveNCOMP)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PushReceiveZLIB)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
