#pragma once
// The desktop viewer's window: the viewer of the host filling it, a side panel that holds the
// host's file list when shown, and the menus. Closing it does not close it: the owner is asked to
// end the session first and closes the program when it has. Main thread.

#include <QMainWindow>
#include <functional>
#include <memory>

class QDockWidget;
class QLabel;
class RemoteFileDropList;
class TZRTCWinViewer;
class ViewerMenus;

class ViewerMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ViewerMainWindow(std::shared_ptr<TZRTCWinViewer> viewer);
    ~ViewerMainWindow() override;

    // Called instead of closing; the owner ends the session and then the program.
    void SetCloseRequested(std::function<void()> handler) { FCloseRequested = std::move(handler); }
    // Brings the window to the front.
    void BringToFront();
    ViewerMenus& Menus() { return *FMenus; }
    // The host's file list in the side panel (hidden until the "Files" item of the view menu
    // shows it; the first showing asks the host for its top level).
    RemoteFileDropList& FileList() { return *FFileList; }
    QDockWidget& FilePanel() { return *FFilePanel; }
    // A message for the user in the window's status line, shown until the next one.
    void ShowNotice(const QString& text);
    QString Notice() const;
    // The indication in the status line that the session is being recorded.
    void ShowRecording(bool recording);
    bool ShowsRecording() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::shared_ptr<TZRTCWinViewer> FViewer;  // shared with the session component
    std::function<void()> FCloseRequested;
    ViewerMenus* FMenus = nullptr;  // owned by the menu bar
    QDockWidget* FFilePanel = nullptr;  // owned by the window
    RemoteFileDropList* FFileList = nullptr;  // owned by the panel
    QLabel* FNotice = nullptr;     // owned by the status bar
    QLabel* FRecording = nullptr;  // owned by the status bar
};
