#include "ui/viewer/viewer_fit.h"

#include <cmath>

QSize SizeToFit(QSize Viewer, QSize HostDesktop, ViewerStatus Status, bool ChangingScreen) {
    const bool showsHost = Status == ViewerStatus::Connected || ChangingScreen;
    if (!showsHost || HostDesktop.width() < 1 || HostDesktop.height() < 1)
        return Viewer;
    return HostDesktop;
}

QRect FitPanelRect(QSize Viewer, QSize Fit, bool NeverEnlarge) {
    if (Fit.width() <= 0 || Fit.height() <= 0)
        return {};
    // std::rint rounds halves to even under the default rounding mode, as the viewer always did.
    const double ratio = double(Fit.width()) / double(Fit.height());
    int width = int(std::rint(Viewer.height() * ratio));
    int height = Viewer.height();
    if (width > Viewer.width()) {
        width = Viewer.width();
        height = int(std::rint(Viewer.width() / ratio));
    }
    if (NeverEnlarge && (Fit.width() < width || Fit.height() < height)) {
        width = Fit.width();
        height = Fit.height();
    }
    // Integer division truncates toward zero, as the left and top always did.
    return QRect((Viewer.width() - width) / 2, (Viewer.height() - height) / 2, width, height);
}
