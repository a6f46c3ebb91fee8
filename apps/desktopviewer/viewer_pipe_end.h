#pragma once
// The desktop viewer's end of its pipe: serves "desktopviewerpipe" + this process's id (under the
// data root's tag, through the pipe layer, which checks the connecting peer's uid), joins each
// connection's pieces into lines and hands every whole line to the main thread. Lines go back to
// the main program's link: the connection that came last. When that connection closes the main
// program is gone, and the owner is told once, on the main thread. The lines wait in a list of ours
// under a standard mutex and the event loop carries only a wake-up, so that the hand-over is one
// the thread sanitizer sees.
//
// Threads: created, started and destroyed on the main thread; Send from any thread.

#include "apps/desktopviewer/main_thread_post.h"
#include "platform/pipe_server.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class ViewerPipeEnd {
public:
    struct Events {
        std::function<void(const QString& line)> lineIn;  // main thread
        std::function<void()> mainProgramGone;             // main thread, once
    };

    explicit ViewerPipeEnd(Events events);
    ~ViewerPipeEnd();

    // False when the name is taken or cannot be used (errorText says why).
    bool listen(qint64 ownPid);
    QString errorText() const;
    QString pipeName() const;
    // One message line to the main program's link; false when there is none or it failed.
    bool Send(const QString& line);

private:
    void pieceIn(int connectionId, const QString& text, bool eol);  // the pipe's I/O thread
    void connectionGone(int connectionId);                          // the pipe's I/O thread
    void wakeMainThread();
    void deliver();  // main thread

    Events FEvents;
    MainThreadPost FMainThread;  // calls still queued die with it
    std::unique_ptr<PipeServer> FServer;
    std::map<int, QString> FPartial;  // the pipe's I/O thread only
    std::atomic<int> FLink{-1};       // the main program's connection
    std::mutex FInboxLock;
    std::deque<QString> FInbox;       // whole lines, under FInboxLock
    bool FLinkGone = false;           // under FInboxLock
    bool FGoneTold = false;           // main thread
};
