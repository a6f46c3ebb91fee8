#include "apps/bridge/bridge_program.h"

#include "apps/bridge/bridge_command_pipe.h"
#include "apps/bridge/desktop_background_setting.h"
#include "apps/bridge/desktop_proxy.h"
#include "apps/bridge/x11_desktop.h"
#include "apps/companion/companion_main.h"
#include "apps/companion/pipe_bridge_answers.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "platform/data_roots.h"
#include "platform/pipe_types.h"

#include <QGuiApplication>
#include <QProcess>
#include <unistd.h>

namespace {

// The main program's longest line to the bridge is a balloon; the pipes' own cap bounds it.
constexpr std::size_t kMaxLineBytes = kPipeMaxLineBytes;

}  // namespace

BridgeProgram::BridgeProgram(const CompanionCommandLine& commandLine, BridgeProgramParts parts)
    : FParts(std::move(parts)), FCommandLineAnswer(PipeBridgeAnswers::commandLine(commandLine.joined())) {
    FParts.ended = EndedOrQuit(std::move(FParts.ended));
    FBackgroundSetting = std::make_unique<DesktopBackgroundSetting>(
        FParts.environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")),
        DataRoots::userDataFolder() + QStringLiteral("/bridge_hidden_wallpaper"));
    // A wallpaper a bridge before this one hid and could not show again.
    FBackgroundSetting->show();
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        FDesktop = X11Desktop::open();
    FLink = std::make_unique<MainPipeLink>(
        QStringLiteral("[PipeBridge]"),
        MainPipeLinkEvents{.line = [this](const QString& line) { received(line); }, .closed = [this] { end(); }},
        kMaxLineBytes);
    const QString name = commandLine.value(QStringLiteral("name"));
    FTray = std::make_unique<BridgeTray>(name.isEmpty() ? QCoreApplication::applicationName() : name,
                                         [this](BridgeWords::TrayChoice choice) { FLink->send(BridgeWords::TrayRequest(choice)); });
}

BridgeProgram::~BridgeProgram() {
    showWallpaper();
    FTray.reset();
    FLink.reset();
    FCommandPipe.reset();
    FPidSection.reset();
}

bool BridgeProgram::start(qint64 mainPid) {
    FPidSection = std::make_unique<BridgePidSection>(uint32_t(::getuid()), uint32_t(::getpid()));
    if (!FPidSection->published())
        GF_WriteLog(QStringLiteral("[PipeBridge] cannot publish its process id"), true);
    FCommandPipe = std::make_unique<BridgeCommandPipe>(FCommandLineAnswer);
    FCommandPipe->listen(::getpid());
    if (!FLink->open(mainPid, {BridgeWords::WhoIAm()}))
        return false;
    FTray->show();
    return true;
}

void BridgeProgram::received(const QString& line) {
    const std::optional<BridgeWords::Message> message = BridgeWords::Read(line);
    if (!message) {
        FLink->ignored(line);
        return;
    }
    apply(*message);
}

void BridgeProgram::apply(const BridgeWords::Message& message) {
    using namespace BridgeWords;
    std::visit(Overloaded{[this](const TrayMenu& menu) { FTray->setMenu(menu); },
                          [this](const Balloon& balloon) { FTray->showBalloon(balloon); },
                          [this](const OpenAddress& address) { openAddress(address.url); },
                          [this](const RaiseWindow& raise) {
                              if (FDesktop && !FDesktop->raiseWindow(raise.window))
                                  GF_WriteLog(QStringLiteral("[PipeBridge] WAKEUPME no such window %1").arg(raise.window), false);
                          },
                          [this](const DropTargetEnquiry& enquiry) {
                              FLink->send(PipeBridgeAnswers::dropPath(enquiry.peer, dropFolder()));
                          },
                          [this](const ProxyEnquiry&) { FLink->send(DesktopProxy::answer(FParts.environment)); },
                          [this](const Wallpaper& wallpaper) {
                              if (!wallpaper.hide) {
                                  showWallpaper();
                                  return;
                              }
                              FBackgroundSetting->hide();
                              if (FDesktop)
                                  FDesktop->hideWallpaper();
                          },
                          [this](const Close&) { end(); },
                          [](const DebugMode& mode) { GV_DebugMode = mode.on; },
                          // The menu's texts come translated from the main program, which sends
                          // them again after a change of language.
                          [](const ChangeLanguage&) {}},
               message);
}

void BridgeProgram::openAddress(const QString& url) {
    if (!BridgeWords::IsOpenableAddress(url)) {
        GF_WriteLog(QStringLiteral("[PipeBridge] OPENURL refused: ") + url.left(200), true);
        return;
    }
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {url}))
        GF_WriteLog(QStringLiteral("[PipeBridge] OPENURL xdg-open could not be started"), true);
}

QString BridgeProgram::dropFolder() {
    if (FDesktop)
        if (std::optional<QString> folder = FDesktop->folderUnderPointer())
            return *folder;
    return DataRoots::desktopFolder();
}

void BridgeProgram::showWallpaper() {
    FBackgroundSetting->show();
    if (FDesktop)
        FDesktop->showWallpaper();
}

void BridgeProgram::end() {
    showWallpaper();
    FParts.ended();
}
