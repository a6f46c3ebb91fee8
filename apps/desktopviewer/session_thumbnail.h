#pragma once
// The thumbnail of the session's last picture that the end report hands to the main program:
// pixels of three bytes (red, green, blue), row after row from the top, no padding, of the size
// "HELLO" announced, in shared memory named "Local\ZRThumb" + this process's id (the data root's
// tag added by SharedMemorySection, as the main program adds it when it opens the name). The
// section lives as long as this object.

#include "platform/shared_memory_section.h"

#include <QImage>
#include <QString>
#include <memory>

class SessionThumbnail {
public:
    ~SessionThumbnail();

    // The picture scaled to width x height (black when there is none yet); the section's name,
    // empty when it could not be made.
    QString publish(const QImage& picture, int width, int height, qint64 ownPid);

private:
    std::unique_ptr<SharedMemorySection> FSection;
};
