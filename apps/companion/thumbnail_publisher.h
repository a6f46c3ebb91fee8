#pragma once
// The desktop-viewer end's thumbnails: each one a shared-memory section of RGB pixels, row after
// row, that the main program maps under the "img_name" of an UPDSST request. Pixel byte i holds
// i % 251, so a reader can check what it copied. The sections are removed with the publisher.

#include "platform/shared_memory_section.h"

#include <QString>
#include <memory>
#include <vector>

class ThumbnailPublisher {
public:
    explicit ThumbnailPublisher(qint64 ownPid) : FOwnPid(ownPid) {}
    ~ThumbnailPublisher();
    ThumbnailPublisher(const ThumbnailPublisher&) = delete;
    ThumbnailPublisher& operator=(const ThumbnailPublisher&) = delete;

    // Makes a section of width * height * 3 bytes, or of `bytes` when given (a shorter one, for
    // tests of a viewer that lies), and returns the UPDSST line that names it; empty on failure.
    QString publish(const QString& id, const QString& secondsPassed, int width, int height, qint64 bytes = -1);

private:
    qint64 FOwnPid;
    std::vector<std::unique_ptr<SharedMemorySection>> FSections;
};
