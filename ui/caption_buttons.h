#pragma once
// The main window's own caption buttons: close runs the window's close (and so its close query),
// minimise minimises, and maximise switches between maximised and normal, its hint naming what a
// click will do next. Main thread.

class QToolButton;
class QWidget;

void BindCaptionButtons(QWidget& window, QToolButton& minButton, QToolButton& maxButton, QToolButton& closeButton);
