// `make demo`: two installations on two virtual displays find each other through the local
// service; the controller's user types the host's ID and password into the home page and presses
// CONNECT, the viewer shows the host's screen (a known colour) for 10 s, and a picture of each
// display is saved. Every process started here is ended before it returns.
//
//   connect_demo <build bin folder> <folder for the pictures>

#include "tests/endtoend/two_installations.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <thread>

namespace {

using namespace std::chrono_literals;

void Say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Both displays as pictures in `folder`; the controller's path, empty when it could not be saved.
QString SavePictures(TwoInstallations& pair, const QString& folder) {
    const QString host = QDir(folder).filePath(QStringLiteral("demo-host.png"));
    const QString controller = QDir(folder).filePath(QStringLiteral("demo-controller.png"));
    pair.host().screen().save(host);
    if (!pair.controller().screen().save(controller))
        return {};
    Say(QStringLiteral("The host's display: %1").arg(host));
    return controller;
}

int Fail(TwoInstallations& pair, const QString& folder, const QString& why) {
    Say(QStringLiteral("The demo failed: %1").arg(why));
    SavePictures(pair, folder);
    Say(QStringLiteral("The controller's log ends with:\n%1").arg(pair.controller().programLog().right(3000)));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: connect_demo <build bin folder> <folder for the pictures>\n");
        return 2;
    }
    const QString bin = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    LocalServiceProgram service(bin);
    if (!service.started()) {
        Say(QStringLiteral("The demo failed: the local service did not start"));
        return 1;
    }
    Say(QStringLiteral("The local service listens on 127.0.0.1:%1").arg(service.port()));
    TwoInstallations pair(bin, service);
    if (const std::string problem = pair.start(); !problem.empty())
        return Fail(pair, folder, QString::fromStdString(problem));
    Say(QStringLiteral("The host runs on display %1 with ID %2; the controller on display %3 with ID %4")
            .arg(pair.host().display(), pair.hostId(), pair.controller().display(), pair.controllerId()));
    if (!pair.paintHostScreen())
        return Fail(pair, folder, QStringLiteral("the host's screen could not be painted"));
    Say(QStringLiteral("The controller's user types the host's ID and password into the home page and presses CONNECT"));
    if (!pair.connectFromController(pair.hostId(), pair.hostPassword()))
        return Fail(pair, folder, QStringLiteral("the controller's home page could not be used"));
    if (!TwoInstallations::waitUntil([&] { return pair.controllerShowsHostColour(); }, 60s))
        return Fail(pair, folder, QStringLiteral("the viewer did not show the host's screen within 60 s"));
    Say(QStringLiteral("The viewer shows the host's screen; it stays open for 10 s"));
    std::this_thread::sleep_for(10s);
    const QString picture = SavePictures(pair, folder);
    if (picture.isEmpty())
        return Fail(pair, folder, QStringLiteral("the controller's display could not be read"));
    Say(QStringLiteral("The controller's display, the viewer showing the host's screen: %1").arg(picture));
    return pair.controllerShowsHostColour() ? 0 : 1;
}
