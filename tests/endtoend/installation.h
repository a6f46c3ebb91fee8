#pragma once
// One installation of the program on this machine, sharing nothing with another but the local
// service: a program folder of its own (the program and the library beside it, "SConf.ini" and
// the service's CA file), a data root of its own (ZANDREX_DATA_ROOT: databases, logs, locks,
// shared-memory names) and an X display of its own. The program is started as a user starts it,
// with its peer candidates kept on 127.0.0.1 (or in a network namespace of the test's); the
// user's side of it is driven with xdotool.
// Every process of the installation (the program and the companions it starts, all of which
// carry its data root) is ended by its process id when it stops or the object goes.

#include "tests/support/line_child_process.h"
#include "tests/support/xvfb_display.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class LocalServiceProgram;

class Installation {
public:
    // `bin`: the build's bin folder. The display and folders are made at once; check ready().
    // With `runIn` (NetworkNamespaces::runIn) the program runs in a machine of the test's network
    // namespaces, its peer candidates on that machine's links; else on 127.0.0.1.
    Installation(const QString& bin, const LocalServiceProgram& service, const QString& name,
                 const QStringList& runIn = {});
    ~Installation();
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    bool ready() const { return FReady; }
    QString name() const { return FName; }
    QString display() const { return FDisplay.name(); }
    QString dataRoot() const { return FDataRoot.path(); }
    // Where the program and the files beside it are.
    QString programFolder() const { return FProgramFolder.path(); }

    // Starts the program with `arguments` and `environment` laid over the installation's own
    // (false when it could not be started).
    bool startProgram(const QStringList& arguments = {}, const std::map<std::string, std::string>& environment = {});
    bool running();
    // Ends the program (SIGTERM), then every process of the installation still running.
    void stopProgram();
    // Ends the program alone (SIGTERM, waited for); false when it did not end.
    bool terminateProgram();
    // The companions the program runs of that kind: its children whose executable it wrote into
    // a folder of that name ("ZandrexRemoteControlViewer": its desktop viewers).
    std::vector<uint32_t> companionProcesses(const QString& folderName) const;

    // Sets a value of the user's settings as the settings page stores it; only while the
    // program is stopped, after it ran once (it makes the database). False when not written.
    bool setUserSetting(const QString& key, const QString& value);

    // The program's own log so far (every daily file of it), as text.
    QString programLog() const;
    // The whole screen as it is now; a null image when the display cannot be read.
    QImage screen() const;

    // A top-level window shown on the display, and the process that made it.
    struct ShownWindow {
        QString id;  // as xdotool names it
        QString title;
        uint32_t processId = 0;

        // Whether the window is titled so; a window without a parent carries the program's
        // name after its own title ("Warning — Zandrex Remote").
        bool titled(const QString& text) const {
            return title == text || title.startsWith(text + QStringLiteral(" \u2014 "));
        }
    };
    std::vector<ShownWindow> shownWindows() const;
    // The program's main window (its first: the lowest window id); the program's other windows
    // (its dialogs and message boxes); the first window of another process (a companion the
    // program started: the desktop viewer).
    std::optional<ShownWindow> mainWindow() const;
    std::vector<ShownWindow> dialogs() const;
    std::optional<ShownWindow> companionWindow() const;

    // The user's hand: the window given the keyboard focus, a click at a point of it (from its
    // top-left corner), keys typed or pressed (xdotool names: "Return"), and the window asked to
    // close as a window manager asks when its user clicks its close button (WM_DELETE_WINDOW).
    bool focus(const ShownWindow& window) const;
    bool click(const ShownWindow& window, QPoint inWindow) const;
    // A key at a time, `keyDelay` apart (a user types some 150 ms apart).
    static constexpr std::chrono::milliseconds kKeyDelay{30};
    bool type(const QString& text, std::chrono::milliseconds keyDelay = kKeyDelay) const;
    bool press(const QString& key) const;
    bool close(const ShownWindow& window) const;
    // The window put above the others (without a window manager nothing keeps a dialog above the
    // window the program raised after it).
    bool raise(const ShownWindow& window) const;
    // Where the program (or else a companion it started) shows its widget of that object name
    // (the part of it really on the screen, in screen coordinates), as the program reports it
    // through the widget map (tests/support/widget_map); nothing while no such widget is shown.
    // The texts shown in the named text boxes and labels of that name, the program's first.
    std::optional<QRect> shownWidget(const QString& objectName) const;
    // Every shown widget of that name (the cards of a list each carry the same names), the
    // program's first; a list's rows as "<list>.row<n>".
    std::vector<QRect> shownWidgets(const QString& objectName) const;
    QStringList shownTexts(const QString& objectName) const;
    // The program now running in the installation was started by another process (the updater
    // restarting it): the windows and widgets above are that process's from now on. It is still
    // ended with the installation's other processes.
    void followRestartedProgram(uint32_t processId) { FRestartedPid = processId; }
    // A click in the middle of the program's widget of that object name, once it is shown (30 s),
    // with the mouse button given (xdotool's numbers: 1 left, 3 right); `clicks` 2 is a double click.
    bool clickWidget(const QString& objectName, int button = 1, int clicks = 1) const;
    // Types an operator's name and password into the login box shown and signs in, leaving
    // "Keep me logged in" clear.
    bool logIn(const QString& user, const QString& password) const;

private:
    uint32_t programPid() const;
    // xdotool's output; nothing when it failed.
    std::optional<QString> xdotool(const QStringList& arguments) const;
    std::vector<ShownWindow> programWindows() const;
    void endEveryProcessOfTheInstallation();

    QString FName;
    QStringList FRunIn;
    XvfbDisplay FDisplay;
    QTemporaryDir FProgramFolder;
    QTemporaryDir FDataRoot;
    std::unique_ptr<LineChildProcess> FProgram;
    uint32_t FRestartedPid = 0;
    bool FReady = false;
};

// How many pixels of `screen` are within `tolerance` of `colour` in each of red, green and blue
// (video coding moves colours a little).
qsizetype PixelsNear(const QImage& screen, QColor colour, int tolerance = 40);
