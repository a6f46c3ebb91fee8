#pragma once
// The update from the main window: the About page's update status, its "Update" / "Downgrade" /
// "Relaunch" button with its progress, the top bar's "New version", and the silent update a
// server command or a controller orders. Downloading, checking and unpacking are the sequence
// both update roads share (companions/update/update_package_fetch.h); the waits pump events.
//
// Threads: main thread.

#include "foundation/custom_types.h"

#include <QString>
#include <functional>

class CircledProgressBar;
class IElevationBroker;
class QLabel;
class QPushButton;
class QWidget;

struct MainWindowUpdateWidgets {
    QLabel* scGPLabel_MessageUpdate = nullptr;
    CircledProgressBar* scGPCircledProgressBar_Update = nullptr;
    QWidget* scGPPanel_ButtonUpdate = nullptr;
    QPushButton* scGPButton_Update = nullptr;
    QWidget* scGPPanel_NoteRebranding = nullptr;
    QWidget* scGPPanel_rebooot = nullptr;  // may be null
    QPushButton* scGPButton_DoUpdate = nullptr;
};

struct MainWindowUpdateCalls {
    // Opens the settings on the About page.
    std::function<void()> showAbout{};
    std::function<void(CT_TReasonsToDisconnect)> disconnectFromGateway{};
    std::function<void(CT_TClientState)> updateAppState{};
    // Keeps an automatic host password for the next start.
    std::function<void()> keepTemporaryHostPassword{};
    IElevationBroker* broker = nullptr;  // null: the system's
};

class TMainWindowUpdate {
public:
    TMainWindowUpdate(MainWindowUpdateWidgets Widgets, MainWindowUpdateCalls Calls);

    // Asks the web API for the latest version unless "New version" already shows, and writes the
    // status: newer (with "Beta", "mandatory" or "recommended"), "Downgrade", or up to date.
    void RefreshUpdateStatus();
    // Downloads, checks and unpacks the package of _linkUpdate; with Silent off every step shows
    // on the About page. True when the updater is ready; false at once while another runs.
    bool RunAutoUpdate(bool Silent);
    // Starts the updater with the main window's arguments; true when it started.
    bool LaunchAutoUpdater();
    void scGPButton_UpdateClick();
    void scGPButton_DoUpdateClick();
    // The server's "update" and a controller's "CAutoUpdate": fetched silently, then the gateway
    // left and the updater started. A failed fetch is logged and shown, and the program stays
    // connected.
    void RunSilentUpdate();

    QString _linkUpdate;
    QString _sDestFile;
    QString _NewVersion;

private:
    void SetUpdateMessage(const QString& Text);
    void ShowUpdatePanel();
    void ShowFailure(const QString& Status, const QString& Reason);
    bool Fetch(bool Silent);

    MainWindowUpdateWidgets W;
    MainWindowUpdateCalls FCalls;
    QString FConsoleFailure;  // why the console's update at this start failed, until the next attempt
    bool FReadyToInstall = false;  // the button's Tag 1
    // An update is under way: its waits run the window's events, and a second "update" from the
    // server or a controller (or a click) must not start another on the same files meanwhile.
    bool FBusy = false;
};
