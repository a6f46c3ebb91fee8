#pragma once
// The pipe bridge ("CLIPIPE"): started by the main program's watchdog, it registers on the main
// program's pipe, publishes its process id, serves its own pipe for the command line, and acts in
// the user's session for the main program: the tray icon and its menu, the balloons, opening
// addresses, raising the main window, the folder under the pointer, the proxy, the wallpaper.
// It ends when the main program's pipe closes or it is asked to (REQCPIPE), putting back a
// wallpaper it hid. Main thread only.

#include "apps/bridge/bridge_tray.h"
#include "apps/bridge/bridge_words.h"
#include "apps/companion/companion_command_line.h"
#include "apps/companion/main_pipe_link.h"

#include <QProcessEnvironment>
#include <functional>
#include <memory>

class BridgeCommandPipe;
class DesktopBackgroundSetting;
class BridgePidSection;
class X11Desktop;

struct BridgeProgramParts {
    // The pipe ended or the main program asked the bridge to go (QCoreApplication::quit by default).
    std::function<void()> ended{};
    // The environment: its proxy variables count when the desktop's settings name no proxy, and
    // its XDG_CURRENT_DESKTOP says whether the desktop's wallpaper setting is used. The process's
    // by default.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

class BridgeProgram {
public:
    BridgeProgram(const CompanionCommandLine& commandLine, BridgeProgramParts parts = {});
    ~BridgeProgram();

    // Publishes the process id, serves the bridge's pipe, connects and registers, shows the icon.
    bool start(qint64 mainPid);

    BridgeTray& tray() { return *FTray; }

private:
    void received(const QString& line);
    void apply(const BridgeWords::Message& message);
    void openAddress(const QString& url);
    QString dropFolder();
    // Both the desktop's setting and the root window's background, as they were.
    void showWallpaper();
    void end();

    BridgeProgramParts FParts;
    const QString FCommandLineAnswer;
    std::unique_ptr<BridgePidSection> FPidSection;
    std::unique_ptr<BridgeCommandPipe> FCommandPipe;
    std::unique_ptr<DesktopBackgroundSetting> FBackgroundSetting;
    std::unique_ptr<X11Desktop> FDesktop;  // none without an X display
    std::unique_ptr<MainPipeLink> FLink;
    std::unique_ptr<BridgeTray> FTray;
};
