#pragma once
// A private virtual X display for one test: Xvfb on a free display number (it picks one itself
// through -displayfd, and another is tried if that start fails), started with -noreset so that
// virtual monitors and mode switches persist, and stopped by its process id when the fixture goes.

#include <QByteArray>
#include <QString>
#include <sys/types.h>

struct passwd;

class XvfbDisplay {
public:
    // Starts Xvfb with one screen of the given size; check started() before use. With a user
    // name (only a root test may give one) the server runs as that user, who then owns its socket.
    explicit XvfbDisplay(int width = 1920, int height = 1080, const QString& runAsUser = {});
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // Ends the server at once, as a crash would (SIGKILL), and reaps it; no server started later
    // takes its display number while this object lasts. Any thread.
    void kill();

    bool started() const { return FPid > 0 && !FName.isEmpty(); }
    // ":N", for DISPLAY or XOpenDisplay.
    QString name() const { return FName; }
    int number() const { return FNumber; }

private:
    // One try at a server: on the given display number, or the lowest free one for -1.
    void startServer(const QByteArray& screen, int number, const passwd* account);
    void stopServer();
    void holdDisplayNumber();

    pid_t FPid = -1;
    int FNumber = -1;
    QString FName;
    // After kill(): the socket that keeps other servers off the display's number.
    int FHeldNumber = -1;
};
