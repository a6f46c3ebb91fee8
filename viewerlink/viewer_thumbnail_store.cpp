#include "viewerlink/viewer_thumbnail_store.h"

#include "foundation/db_user.h"
#include "foundation/outside_json_reader.h"
#include "foundation/program_log.h"
#include "platform/shared_memory_section.h"

#include <exception>

namespace {

const QString kWhere = QStringLiteral("[TPipeViewer.UPDSST] ");

// The user database of the folder, connected; null when there is none.
std::unique_ptr<TDBUser> OpenUserDatabase(const QString& folder) {
    if (folder.isEmpty())
        return nullptr;
    auto database = std::make_unique<TDBUser>(folder);
    const QString error = database->ConnectDB();
    if (!error.isEmpty()) {
        GF_WriteLog(kWhere + error, true);
        return nullptr;
    }
    return database;
}

void StoreDurationOnly(const ThumbnailReport& report, const QString& folder) {
    if (const auto database = OpenUserDatabase(folder))
        database->UpdateConnectionDuration(report.hostId, report.secondsPassed);
}

}  // namespace

bool ThumbnailFits(int64_t sectionSize, int64_t bufferSize, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || bufferSize <= 0)
        return false;
    // Three bytes a pixel, compared as pixels: the product of two announced sides fits 64 bits,
    // three times it does not (a hostile viewer's INT32_MAX x INT32_MAX).
    const int64_t pixels = int64_t(width) * int64_t(height);
    return bufferSize <= kMaxThumbnailBytes && sectionSize >= bufferSize && pixels <= bufferSize / 3;
}

bool StoreSessionThumbnail(const ThumbnailReport& report, const QString& databaseFolder) {
    if (report.sectionName.isEmpty() || report.width <= 0 || report.height <= 0) {
        StoreDurationOnly(report, databaseFolder);
        return false;
    }
    // Only the announced bytes are copied (a copy, not a mapping: a viewer shrinking its section
    // meanwhile gives a short copy instead of ending the program).
    int error = 0;
    const std::optional<QByteArray> section =
        report.bufferSize > 0 && report.bufferSize <= kMaxThumbnailBytes
            ? SharedMemorySection::readExisting(report.sectionName, report.bufferSize, &error)
            : std::optional<QByteArray>(QByteArray());
    if (!section) {
        GF_WriteLog(kWhere + QStringLiteral("no section ") + OutsideTextForLog(report.sectionName, 80) +
                        QStringLiteral(" error ") + QString::number(error),
                    false);
        return false;
    }
    if (!ThumbnailFits(section->size(), report.bufferSize, report.width, report.height)) {
        GF_WriteLog(kWhere + QStringLiteral("section of %1 bytes announced as %2 for a thumbnail of %3 x %4: duration only")
                                 .arg(section->size())
                                 .arg(report.bufferSize)
                                 .arg(report.width)
                                 .arg(report.height),
                    true);
        StoreDurationOnly(report, databaseFolder);
        return false;
    }
    const auto database = OpenUserDatabase(databaseFolder);
    if (!database)
        return false;
    database->UpdateHystory(report.hostId, report.secondsPassed,
                            TDBUser::RgbScreenshot{.Screenshot = reinterpret_cast<const uint8_t*>(section->constData()),
                                                   .buffer_length = report.bufferSize,
                                                   .SCR_width = report.width,
                                                   .SCR_Height = report.height});
    return true;
}

void ThumbnailWorkers::start(std::function<bool()> work, std::function<void()> followUp) {
    {
        std::unique_lock lock(FLock);
        FEnded.wait(lock, [this] { return FRunning < kMaxRunning || FClosed; });
        if (FClosed)
            return;
        ++FRunning;
    }
    const auto ended = [this] {
        std::lock_guard counted(FLock);
        --FRunning;
        FEnded.notify_all();
    };
    try {
        FThreads.Launch([ended, work = std::move(work), followUp = std::move(followUp)](std::stop_token) {
            const auto guarded = [](const std::function<bool()>& step) {
                try {
                    return step();
                } catch (const std::exception& e) {
                    GF_WriteLog(kWhere + QStringLiteral("EX ") + QString::fromUtf8(e.what()), true);
                    return false;
                }
            };
            const bool worked = guarded(work);
            ended();
            if (worked && followUp)
                guarded([&] {
                    followUp();
                    return true;
                });
        });
    } catch (...) {
        ended();  // no thread: the caller learns it from the exception
        throw;
    }
}

void ThumbnailWorkers::waitAll() {
    {
        std::lock_guard lock(FLock);
        FClosed = true;
        FEnded.notify_all();
    }
    FThreads.StopAndWait();
}
