#pragma once
// Where the drawing panel sits in its viewer: the largest rectangle of the picture's proportions
// that fits, centred. Pure functions, any thread.

#include "desktopcontrol/viewer_status.h"

#include <QRect>
#include <QSize>

// The size whose proportions the panel takes: the host's desktop once connected (or while the
// host changes its monitor) and known, else the viewer's own size.
QSize SizeToFit(QSize Viewer, QSize HostDesktop, ViewerStatus Status, bool ChangingScreen);

// The panel's rectangle in a viewer of size Viewer for a picture of Fit's proportions. Halves
// round to the even neighbour; with NeverEnlarge a picture smaller than the fitted size keeps its
// own size. Null when either side of Fit is not above 0 (nothing is to change).
QRect FitPanelRect(QSize Viewer, QSize Fit, bool NeverEnlarge);
