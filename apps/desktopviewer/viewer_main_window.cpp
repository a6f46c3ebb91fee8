#include "apps/desktopviewer/viewer_main_window.h"

#include "apps/desktopviewer/viewer_menus.h"
#include "ui/viewer/zrtc_win_viewer.h"

#include <QMenuBar>

#include <QCloseEvent>

ViewerMainWindow::ViewerMainWindow(std::shared_ptr<TZRTCWinViewer> viewer) : FViewer(std::move(viewer)) {
    setObjectName(QStringLiteral("FViewerMain"));
    setCentralWidget(FViewer.get());
    FMenus = new ViewerMenus(*menuBar(), FViewer);
    resize(1024, 700);
}

ViewerMainWindow::~ViewerMainWindow() {
    // The viewer is shared with the session component: the window gives it back instead of
    // deleting it with its children.
    if (centralWidget() == FViewer.get())
        takeCentralWidget();
    FViewer->setParent(nullptr);
}

void ViewerMainWindow::BringToFront() {
    showNormal();
    raise();
    activateWindow();
}

void ViewerMainWindow::closeEvent(QCloseEvent* event) {
    if (FCloseRequested) {
        event->ignore();
        FCloseRequested();
        return;
    }
    QMainWindow::closeEvent(event);
}
