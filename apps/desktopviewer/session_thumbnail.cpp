#include "apps/desktopviewer/session_thumbnail.h"

#include <cstring>

SessionThumbnail::~SessionThumbnail() {
    if (FSection)
        SharedMemorySection::unlink(FSection->windowsName());
}

QString SessionThumbnail::publish(const QImage& picture, int width, int height, qint64 ownPid) {
    if (width <= 0 || height <= 0)
        return {};
    QImage scaled(width, height, QImage::Format_RGB888);
    scaled.fill(Qt::black);
    if (!picture.isNull())
        scaled = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_RGB888);
    const QString name = QStringLiteral("Local\\ZRThumb%1").arg(ownPid);
    if (FSection)
        SharedMemorySection::unlink(name);
    FSection.reset();
    SharedMemorySection::unlink(name);  // a section an earlier viewer of this id left
    const qint64 rowBytes = qint64(width) * 3;
    FSection = SharedMemorySection::create(name, rowBytes * height);
    if (!FSection || FSection->size() < rowBytes * height)
        return {};
    for (int y = 0; y < height; ++y)
        std::memcpy(FSection->data() + rowBytes * y, scaled.constScanLine(y), size_t(rowBytes));
    return name;
}
