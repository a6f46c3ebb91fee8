#pragma once
// Every screen a user of the program can reach, opened one after another on the display the
// process draws on: the main window's pages and the settings' body pages, the home page's login
// box, the message boxes, the prompts and the dialogs. The gallery takes a picture of each, the
// checks look at each; both walk the same screens, so what is checked is what is shown.
//
// The window is the real one: made by its own creation against the local service on loopback
// (its settings file and CA in a program folder of the walk's own), with both encrypted databases
// and the stand-in real-time library, in the language given.
//
// Threads: main thread of a QApplication.

#include "tests/support/local_service_beside_program.h"
#include "tests/ui/program_databases.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class QWidget;
class TPrimaryForm;

class ScreenWalk : LocalServiceBesideProgram {
public:
    // Called once per screen while it is shown: its name (lower-case words joined by '-') and
    // its window (the main window or the dialog).
    using Visit = std::function<void(const QString& Screen, QWidget& Window)>;

    ScreenWalk();
    ~ScreenWalk();

    // Starts the service and makes the window in Language (the name of a language file the
    // program carries, such as "English"); "" when all is in place, else what failed.
    QString Start(const QString& Language);
    // Opens each screen in turn, hands it to Visit, and closes it again.
    void Walk(const Visit& Visit);
    // The names of the language files the program carries, English first.
    static QStringList Languages();

private:
    void Shoot(const QString& Screen, const Visit& Visit, const std::function<void()>& Open);
    void ShootMainWindow(const QString& Screen, const Visit& Visit);
    void ShootCompanions(const Visit& Visit);

    QTemporaryDir FLogs;
    ProgramDatabases FDatabases;
    std::unique_ptr<TPrimaryForm> FWindow;
};
