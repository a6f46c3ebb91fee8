#include "tests/endtoend/two_installations.h"

#include "tests/support/poll_until.h"
#include "tests/support/sanitizer_slowdown.h"
#include "tests/support/x_screen_painter.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A program's start to its login: extraction, databases, window, signalling link. Generous: a
// loaded machine starts two of them at once.
constexpr std::chrono::milliseconds kLoginWait = 90s;

// Where the home page's connect panel is in the main window (from its top-left corner).

// Ids the service lists online now.
QSet<QString> OnlineIds(const LocalServiceProgram& service) {
    QSet<QString> ids;
    for (const DeployedComputer& computer : service.computers())
        if (computer.online)
            ids.insert(computer.id);
    return ids;
}

}  // namespace

TwoInstallations::TwoInstallations(const QString& bin, const LocalServiceProgram& service, const QStringList& hostRunIn,
                                   const QStringList& controllerRunIn)
    : FService(service),
      FHost(std::make_unique<Installation>(bin, service, QStringLiteral("host"), hostRunIn)),
      FController(std::make_unique<Installation>(bin, service, QStringLiteral("controller"), controllerRunIn)) {}

TwoInstallations::~TwoInstallations() {
    FPainter.reset();
    FController.reset();
    FHost.reset();
}

bool TwoInstallations::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return PollUntil(done, [] { std::this_thread::sleep_for(200ms); }, SanitizerScaled(timeout));
}

std::string TwoInstallations::startAndAwaitLogin(Installation& installation, DeployedComputer& loggedIn) {
    const std::string name = installation.name().toStdString();
    if (!installation.ready())
        return "the " + name + "'s display or folders could not be made";
    const QSet<QString> before = OnlineIds(FService);
    if (!installation.startProgram({QStringLiteral("-DEBUGMODE")}))
        return "the " + name + "'s program did not start";
    const bool online = waitUntil(
        [&] {
            for (const DeployedComputer& computer : FService.computers())
                if (computer.online && !before.contains(computer.id)) {
                    loggedIn = computer;
                    return true;
                }
            return !installation.running();
        },
        kLoginWait);
    if (!installation.running())
        return "the " + name + "'s program ended before it logged in";
    return online ? std::string() : "the " + name + "'s program did not log in at the service";
}

std::string TwoInstallations::startHost(const Settings& settings, DeployedComputer& host) {
    std::string problem = startAndAwaitLogin(*FHost, host);
    if (!problem.empty() || settings.empty())
        return problem;
    FHostId = host.id;
    if (!stopHost())
        return "the host's program did not leave the service";
    for (const auto& [key, value] : settings)
        if (!FHost->setUserSetting(key, value))
            return "the host's setting " + key.toStdString() + " could not be written";
    return startAndAwaitLogin(*FHost, host);
}

std::string TwoInstallations::start(const Settings& hostSettings) {
    if (!FService.started())
        return "the local service did not start";
    // One after the other: the service tells them apart only by the order they come online.
    DeployedComputer host;
    DeployedComputer controller;
    std::string problem = startHost(hostSettings, host);
    if (problem.empty())
        problem = startAndAwaitLogin(*FController, controller);
    FHostId = host.id;
    FHostPassword = host.password;
    FControllerId = controller.id;
    return problem;
}

bool TwoInstallations::paintHostScreen(QColor colour) {
    FPainter = std::make_unique<XScreenPainter>(FHost->display());
    if (!FPainter->opened())
        return false;
    const QImage screen = FHost->screen();
    FPainter->fill(0, 0, screen.width(), screen.height(), colour.red(), colour.green(), colour.blue());
    return true;
}

void TwoInstallations::uncoverHostScreen() { FPainter.reset(); }

bool TwoInstallations::connectFromController(const QString& id, const QString& password,
                                             std::chrono::steady_clock::time_point* pressedAt) {
    return focusController() && typeHostId(id) && typePassword(password) && pressConnect(pressedAt);
}

bool TwoInstallations::focusController() {
    std::optional<Installation::ShownWindow> window;
    return waitUntil([&] { return (window = FController->mainWindow()).has_value(); }, 30s) && FController->focus(*window);
}

bool TwoInstallations::typeHostId(const QString& text, std::chrono::milliseconds keyDelay) {
    return FController->clickWidget(QStringLiteral("ed_IDTargetHost")) && FController->type(text, keyDelay);
}

bool TwoInstallations::typePassword(const QString& text) {
    return FController->clickWidget(QStringLiteral("scGPPasswordEdit_HomeConnect")) && FController->type(text);
}

bool TwoInstallations::pressConnect(std::chrono::steady_clock::time_point* pressedAt) {
    if (pressedAt)
        *pressedAt = std::chrono::steady_clock::now();
    return FController->clickWidget(QStringLiteral("BT_connetti"));
}

namespace {

std::optional<Installation::ShownWindow> FirstDialog(const Installation& installation) {
    const std::vector<Installation::ShownWindow> dialogs = installation.dialogs();
    if (dialogs.empty())
        return std::nullopt;
    return dialogs.front();
}

}  // namespace

std::optional<Installation::ShownWindow> TwoInstallations::controllerDialog() const { return FirstDialog(*FController); }

std::optional<Installation::ShownWindow> TwoInstallations::hostDialog() const { return FirstDialog(*FHost); }

bool TwoInstallations::controllerShowsDialog(const QString& title) const {
    const std::vector<Installation::ShownWindow> dialogs = FController->dialogs();
    return std::any_of(dialogs.begin(), dialogs.end(), [&](const Installation::ShownWindow& dialog) { return dialog.titled(title); });
}

bool TwoInstallations::controllerShowsViewer() const { return FController->companionWindow().has_value(); }

bool TwoInstallations::closeViewer() {
    const std::optional<Installation::ShownWindow> viewer = FController->companionWindow();
    return viewer && FController->close(*viewer);
}

bool TwoInstallations::controllerShowsHostColour(QColor colour) const {
    // At least a tenth of the screen: the host's picture, not a few stray pixels.
    const QImage screen = FController->screen();
    return !screen.isNull() && PixelsNear(screen, colour) >= qsizetype(screen.width()) * screen.height() / 10;
}

bool TwoInstallations::stopHost() {
    FHost->stopProgram();
    return waitUntil([&] { return !OnlineIds(FService).contains(FHostId); }, 30s);
}

void TwoInstallations::reportFailure(const QString& prefix) const {
    FController->screen().save(QStringLiteral("%1_controller_%2.png").arg(prefix).arg(::getpid()));
    FHost->screen().save(QStringLiteral("%1_host_%2.png").arg(prefix).arg(::getpid()));
    // Every log of the installation: a drop or a file goes through the desktop viewer, the
    // file-transfer engine and the session, each with a log of its own.
    for (const auto& [side, name] : {std::pair{FController.get(), "controller"}, std::pair{FHost.get(), "host"}}) {
        const QDir logs(QDir(side->dataRoot()).filePath(QStringLiteral("machine/Logs")));
        for (const QString& file : logs.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
            QFile log(logs.filePath(file));
            if (log.open(QIODevice::ReadOnly))
                std::printf("%s %s:\n%s\n", name, qPrintable(file), log.readAll().right(8000).constData());
        }
    }
}
