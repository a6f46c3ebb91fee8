#pragma once
// Two installations of the program that find each other through the local service and connect
// as their users would: the host shows a known colour, the controller's user types the host's
// ID and password into the home page and presses CONNECT. For tests and for a plain main():
//
//   LocalServiceProgram service(bin);            // one per test program is enough
//   TwoInstallations pair(bin, service);
//   if (const std::string problem = pair.start(); !problem.empty()) ...
//   pair.paintHostScreen(TwoInstallations::kHostColour);
//   pair.connectFromController(pair.hostId(), pair.hostPassword());
//   pair.waitUntil([&] { return pair.controllerShowsHostColour(); }, std::chrono::seconds(60));
//
// Everything stays on 127.0.0.1. Every process started here is ended by its id when the object
// goes (the service's with the service object).

#include "tests/endtoend/installation.h"
#include "tests/endtoend/local_service_program.h"

#include <QColor>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class XScreenPainter;

class TwoInstallations {
public:
    // A colour no part of the program's own windows uses.
    static inline const QColor kHostColour{222, 40, 170};

    // `bin`: the build's bin folder (ZR_BUILD_BIN in the tests). With `hostRunIn` and
    // `controllerRunIn` each program runs in a machine of the test's network namespaces.
    TwoInstallations(const QString& bin, const LocalServiceProgram& service, const QStringList& hostRunIn = {},
                     const QStringList& controllerRunIn = {});
    ~TwoInstallations();
    TwoInstallations(const TwoInstallations&) = delete;
    TwoInstallations& operator=(const TwoInstallations&) = delete;

    // Values of the host user's settings, as its settings page stores them ("NeedAuthToConn": "1").
    using Settings = std::map<QString, QString>;

    // Starts the host's program, then the controller's, each waited for until the service lists
    // it logged in; reads the host's ID and password from the service. With `hostSettings` the
    // host's program runs once to make its database, ends, gets the settings and starts again.
    // Both run with debug logging, so that their logs tell what happened. "" when all of it is
    // in place, else what failed.
    std::string start(const Settings& hostSettings = {});

    // What the service issued the host at its login.
    QString hostId() const { return FHostId; }
    QString hostPassword() const { return FHostPassword; }
    QString controllerId() const { return FControllerId; }

    // A window of `colour` over the whole of the host's screen, until the object goes or the
    // host's screen is uncovered (for its user to reach the program's windows again).
    bool paintHostScreen(QColor colour = kHostColour);
    void uncoverHostScreen();
    // On the controller's display: the main window focused, `id` and `password` typed into the
    // home page's boxes, CONNECT pressed. False when a step of it could not be done. `pressedAt`
    // (when given) is stamped just before the click on CONNECT goes out.
    bool connectFromController(const QString& id, const QString& password,
                               std::chrono::steady_clock::time_point* pressedAt = nullptr);
    // The same steps one by one: the main window focused; a click in the ID box (or the password
    // box) and `text` typed there; more keys typed where the focus is; CONNECT pressed.
    bool focusController();
    bool typeHostId(const QString& text, std::chrono::milliseconds keyDelay = Installation::kKeyDelay);
    bool typePassword(const QString& text);
    bool pressConnect(std::chrono::steady_clock::time_point* pressedAt = nullptr);
    // The first dialog or message box of the program on that side, if one is shown; whether the
    // controller's program shows one of that title ("Warning").
    std::optional<Installation::ShownWindow> controllerDialog() const;
    std::optional<Installation::ShownWindow> hostDialog() const;
    bool controllerShowsDialog(const QString& title) const;
    // Whether the desktop viewer's window is shown on the controller's display; closing it as
    // its user does (the close button).
    bool controllerShowsViewer() const;
    bool closeViewer();
    // Whether a large part (a tenth) of the controller's screen shows `colour`: the host's
    // screen in the viewer.
    bool controllerShowsHostColour(QColor colour = kHostColour) const;

    // Stops the host's program (its service link goes with it); true once the service lists it
    // offline.
    bool stopHost();

    // Polls `done` every 200 ms until it holds or `timeout` passed (stretched in sanitizer
    // builds); true as soon as it holds.
    static bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // What a failed case leaves for a look: both screens as "<prefix>_controller_<pid>.png" and
    // "<prefix>_host_<pid>.png" in the working folder, the end of every log of both printed.
    void reportFailure(const QString& prefix) const;

    Installation& host() { return *FHost; }
    Installation& controller() { return *FController; }
    const LocalServiceProgram& service() const { return FService; }

private:
    // Starts the program of `installation` and waits for a computer the service did not list
    // online before to come online: its ID and password.
    std::string startAndAwaitLogin(Installation& installation, DeployedComputer& loggedIn);
    std::string startHost(const Settings& settings, DeployedComputer& host);

    const LocalServiceProgram& FService;
    std::unique_ptr<Installation> FHost;
    std::unique_ptr<Installation> FController;
    std::unique_ptr<XScreenPainter> FPainter;
    QString FHostId;
    QString FHostPassword;
    QString FControllerId;
};
