#include "ui/viewer/host_cursor_images.h"

#include <QPixmap>

namespace {

QImage DecodePng(const QByteArray& Png) {
    if (Png.isEmpty())
        return {};
    QImage image;
    if (!image.loadFromData(Png, "PNG"))
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

Qt::CursorShape CursorShapeOfKind(int32_t Kind) {
    switch (Kind) {
    case -3: return Qt::CrossCursor;
    case -4: return Qt::IBeamCursor;
    case -6: return Qt::SizeBDiagCursor;
    case -7: return Qt::SizeVerCursor;
    case -8: return Qt::SizeFDiagCursor;
    case -9: return Qt::SizeHorCursor;
    case -10: return Qt::UpArrowCursor;
    case -11: return Qt::WaitCursor;
    case -18: return Qt::ForbiddenCursor;
    case -19: return Qt::BusyCursor;
    case -20: return Qt::WhatsThisCursor;
    case -21: return Qt::PointingHandCursor;
    case -22: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

QImage THostCursorImages::Picture(const TScreenInfoIcon& Info) {
    if (Info.Img.isEmpty())
        return {};
    if (!Info.Custom) {
        if (const auto found = FStandardPictures.constFind(Info.Name); found != FStandardPictures.constEnd())
            return *found;
        QImage picture = DecodePng(Info.Img);
        if (!picture.isNull())
            FStandardPictures.insert(Info.Name, picture);
        return picture;
    }
    if (Info.Img != FCustomSource) {
        FCustomSource = Info.Img;
        FCustomPicture = DecodePng(Info.Img);
    }
    return FCustomPicture;
}

std::optional<QCursor> THostCursorImages::CustomCursor(const TScreenInfoIcon& Info) {
    if (FCursor && Info.Img == FCursorSource)
        return FCursor;
    const QImage picture = DecodePng(Info.Img);
    if (picture.isNull())
        return FCursor;  // the last good one stays
    FCursorSource = Info.Img;
    FCursor = QCursor(QPixmap::fromImage(picture), int(Info.IconInfo.xHotspot), int(Info.IconInfo.yHotspot));
    return FCursor;
}
