#include "ui/viewer/panel_transform.h"

#include <algorithm>
#include <cmath>

namespace {

bool ShowsDesktop(const TPanelTransformInput& In) { return In.Connected && In.Desktop.width() > 0; }

}  // namespace

double ZoomFull(const TPanelTransformInput& In) {
    if (!ShowsDesktop(In) || In.Desktop.height() <= 0)
        return 1;
    return std::min(double(In.Panel.height()) / In.Desktop.height(), double(In.Panel.width()) / In.Desktop.width());
}

QPoint PanCenter(const TPanelTransformInput& In, double Zoom) {
    if (!ShowsDesktop(In))
        return {};
    const int left = (In.Panel.width() - int(std::rint(In.Desktop.width() * Zoom))) / 2;
    const int top = (In.Panel.height() - int(std::rint(In.Desktop.height() * Zoom))) / 2;
    return {left, top};
}

QTransform ComputeTransform(const TPanelTransformInput& In, double Zoom, QPoint Pan) {
    if (!In.Connected)
        return {};
    const double w = In.Desktop.width(), h = In.Desktop.height();
    // QTransform composes left to right: the leftmost factor acts on a desktop point first.
    QTransform t;
    if (In.FlipVert)
        t = t * QTransform::fromTranslate(0, -h) * QTransform::fromScale(1, -1);
    if (In.FlipHoriz)
        t = t * QTransform::fromTranslate(-w, 0) * QTransform::fromScale(-1, 1);
    if (std::abs(In.RotateDegrees) > 0.00001)
        t = t * QTransform::fromTranslate(-w / 2, -h / 2) * QTransform().rotate(In.RotateDegrees) *
            QTransform::fromTranslate(w / 2, h / 2);
    if (std::abs(Zoom - 1) > 0.00001)
        t = t * QTransform::fromScale(Zoom, Zoom);
    return t * QTransform::fromTranslate(Pan.x(), Pan.y());
}

TPanelView RefitPanel(const TPanelTransformInput& In) {
    TPanelView view;
    view.Zoom = ZoomFull(In);
    view.Pan = PanCenter(In, view.Zoom);
    view.Transform = ComputeTransform(In, view.Zoom, view.Pan);
    return view;
}
