#pragma once
// "UPDSST": the session's duration and the thumbnail the viewer left in a shared-memory section,
// stored in the host's History row through a database connection of the worker's own; and the
// workers that do it, so that a link's reader never waits for the database.
//
// The viewer's own word on its section's size is not trusted: the pixels are read only when the
// section really holds "buff_size" bytes and those hold the whole thumbnail.

#include "platform/task_group.h"
#include "viewerlink/viewer_request_ports.h"

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// The most a viewer's thumbnail may announce (a thumbnail is 164 x 110 pixels; a viewer naming a
// huge one must not make the program copy gigabytes).
inline constexpr int64_t kMaxThumbnailBytes = int64_t(64) << 20;

// Whether a section of sectionSize bytes, announced as bufferSize bytes, holds a thumbnail of
// width x height RGB pixels: sectionSize >= bufferSize >= width * height * 3, sizes above 0 and
// bufferSize at most kMaxThumbnailBytes.
bool ThumbnailFits(int64_t sectionSize, int64_t bufferSize, int32_t width, int32_t height);

// Stores what the report carries in the user database of `databaseFolder`: the thumbnail and
// duration when its section can be read and fits, only the duration when the report names no
// section, has no thumbnail size or its section does not fit, nothing when the section is missing
// or the folder is empty. True when a thumbnail was handed to the database (the reply is due
// then, whether or not the row changed). Any thread.
bool StoreSessionThumbnail(const ThumbnailReport& report, const QString& databaseFolder);

// Workers that each run one piece of work to its end, then, when it answered true, its follow-up.
// At most kMaxRunning works run at once: a start beyond that waits until one has ended. The
// follow-up no longer counts, so that it may wait for the thread that is starting the next work
// (a reply that frees the last hold on a link waits for the link's reader thread). The
// destruction waits for all. Any thread.
class ThumbnailWorkers {
public:
    static constexpr int kMaxRunning = 4;

    ThumbnailWorkers() = default;
    ~ThumbnailWorkers() { waitAll(); }
    ThumbnailWorkers(const ThumbnailWorkers&) = delete;
    ThumbnailWorkers& operator=(const ThumbnailWorkers&) = delete;

    void start(std::function<bool()> work, std::function<void()> followUp);
    // Waits for every work and follow-up started; nothing starts after it.
    void waitAll();

private:
    std::mutex FLock;
    std::condition_variable FEnded;
    int FRunning = 0;      // guarded by FLock
    bool FClosed = false;  // guarded by FLock
    // Last: waited for before the members above go. An ended worker is forgotten by the next
    // start and never waits for a join (the program ends through _exit, which joins nothing).
    TaskGroup FThreads;
};
