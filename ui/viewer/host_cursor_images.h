#pragma once
// The host's pointer on the viewer side: the picture drawn into the remote screen, and the local
// cursor over the panel when it takes the host's shape. Main thread (cursors and pixmaps).

#include "foundation/screen_info_icon.h"

#include <QByteArray>
#include <QCursor>
#include <QHash>
#include <QImage>
#include <optional>

// The Qt shape for a standard cursor kind (the values CursorNameToOCR gives); the arrow for any
// other.
Qt::CursorShape CursorShapeOfKind(int32_t Kind);

class THostCursorImages {
public:
    // The picture of the host's cursor: decoded from Img; a standard cursor's picture is kept by
    // name and decoded once. Null when Img is empty or no image.
    QImage Picture(const TScreenInfoIcon& Info);

    // The local cursor of a custom shape: made from Img with its hot spot and alpha, again only
    // when Img differs from the image of the last one made. Nullopt when Img is no image.
    std::optional<QCursor> CustomCursor(const TScreenInfoIcon& Info);

private:
    QHash<QString, QImage> FStandardPictures;
    QByteArray FCustomSource;
    QImage FCustomPicture;
    QByteArray FCursorSource;
    std::optional<QCursor> FCursor;
};
