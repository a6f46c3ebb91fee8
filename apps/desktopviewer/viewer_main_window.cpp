#include "apps/desktopviewer/viewer_main_window.h"

#include "apps/desktopviewer/remote_file_drop_list.h"
#include "apps/desktopviewer/viewer_menus.h"
#include "foundation/language_lookup.h"
#include "ui/viewer/zrtc_win_viewer.h"

#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

#include <QCloseEvent>

ViewerMainWindow::ViewerMainWindow(std::shared_ptr<TZRTCWinViewer> viewer) : FViewer(std::move(viewer)) {
    setObjectName(QStringLiteral("FViewerMain"));
    setCentralWidget(FViewer.get());
    FMenus = new ViewerMenus(*menuBar(), FViewer);
    FFilePanel = new QDockWidget(LF_TradStr(QStringLiteral("Files")), this);
    FFilePanel->setObjectName(QStringLiteral("FilePanel"));
    FFileList = new RemoteFileDropList(FFilePanel);
    FFilePanel->setWidget(FFileList);
    addDockWidget(Qt::RightDockWidgetArea, FFilePanel);
    FFilePanel->hide();
    QAction* toggle = FFilePanel->toggleViewAction();
    toggle->setObjectName(QStringLiteral("MenuFiles"));
    FMenus->AddToViewMenu(toggle);
    connect(FFilePanel, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && FFileList->topLevelItemCount() == 0)
            FFileList->GetDir(QString());
    });
    FNotice = new QLabel(statusBar());
    FNotice->setObjectName(QStringLiteral("ViewerNotice"));
    statusBar()->addWidget(FNotice, 1);
    FRecording = new QLabel(QStringLiteral("\u25CF ") + LF_TradStr(QStringLiteral("Recording")), statusBar());
    FRecording->setObjectName(QStringLiteral("RecordingIndicator"));
    FRecording->setStyleSheet(QStringLiteral("QLabel { color: #d01010; font-weight: bold; }"));
    statusBar()->addPermanentWidget(FRecording);
    FRecording->hide();
    resize(1024, 700);
}

void ViewerMainWindow::ShowNotice(const QString& text) { FNotice->setText(text); }

QString ViewerMainWindow::Notice() const { return FNotice->text(); }

void ViewerMainWindow::ShowRecording(bool recording) { FRecording->setVisible(recording); }

bool ViewerMainWindow::ShowsRecording() const { return !FRecording->isHidden(); }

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
