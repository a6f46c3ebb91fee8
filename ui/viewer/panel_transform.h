#pragma once
// How the drawing panel maps host-desktop pixels onto its own: zoom to fit, centre, then one
// transform with flips, rotation, zoom and pan in that order. Pure functions, any thread.

#include <QPoint>
#include <QSize>
#include <QTransform>

struct TPanelTransformInput {
    QSize Panel;
    QSize Desktop;
    bool Connected = false;
    double RotateDegrees = 0;
    bool FlipHoriz = false;
    bool FlipVert = false;
};

struct TPanelView {
    double Zoom = 0;   // 0 until the panel is first fitted
    QPoint Pan;        // the picture's offset in the panel
    QTransform Transform;
};

// The smaller of the two panel/desktop ratios once connected to a known desktop; else 1.
double ZoomFull(const TPanelTransformInput& In);
// The offset that centres the zoomed picture (halves truncated toward zero); 0,0 unless connected
// to a known desktop.
QPoint PanCenter(const TPanelTransformInput& In, double Zoom);
// Identity unless connected; otherwise flips, rotation about the desktop's centre, zoom, pan.
QTransform ComputeTransform(const TPanelTransformInput& In, double Zoom, QPoint Pan);
// The three in order.
TPanelView RefitPanel(const TPanelTransformInput& In);
