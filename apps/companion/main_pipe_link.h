#pragma once
// A companion's connection to the main program's pipe ("clientremotepipeipworks" + its process
// id): each whole line handed to the owner's thread, lines sent in order (a line the pipe cannot
// take yet waits and goes again, later lines behind it), and the end of the pipe reported once.
// Lines longer than the cap given end the connection: the main program is trusted no further.
// Made, used and destroyed on one thread, which runs a Qt event loop.

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class PipeClient;
class QTimer;

struct MainPipeLinkEvents {
    std::function<void(const QString& line)> line{};
    // The main program closed the pipe or went; not raised by the link's own end.
    std::function<void()> closed{};
};

class MainPipeLink : public QObject {
    Q_OBJECT
public:
    // `logName`: the companion's name in its log lines ("[Chat]").
    MainPipeLink(QString logName, MainPipeLinkEvents events, std::size_t maxLineBytes);
    ~MainPipeLink() override;

    // Connects to the main program of that process id, trying again until `wait` passed (the
    // program may still be setting its pipe up). False when it never answered.
    bool connect(qint64 mainPid, std::chrono::milliseconds wait);
    // Connects (waiting as long as a companion waits for a main program setting up) and sends the
    // first lines (the registration); false when the main program never answered.
    bool open(qint64 mainPid, const QStringList& firstLines);
    // Queues the line; it leaves as soon as the pipe takes it.
    void send(const QString& line);
    // Logs a line from the main program that the companion does not take.
    void ignored(const QString& line);

private:
    void flush();
    // The reader thread's hand-over: a whole line, or nothing when the pipe was lost.
    void arrived(std::optional<QString> line);
    // On the owner's thread: the oldest line (or the loss) the reader thread handed over.
    Q_INVOKABLE void deliverArrived();
    void received(const QString& line);
    void lost();

    QString FLogName;
    MainPipeLinkEvents FEvents;
    std::unique_ptr<PipeClient> FClient;
    QString FPartial;              // the reader thread's alone
    std::deque<QString> FOutbound; // the owner's thread's
    QTimer* FRetry;
    bool FClosed = false;
    // What the reader thread hands over waits here under a standard mutex, and the owner's event
    // loop carries only a wake-up without data (one per line): so the thread sanitizer sees the
    // hand-over, which it cannot see inside Qt's own queue.
    std::mutex FArrivedLock;
    std::deque<QString> FArrived;
    bool FArrivedLost = false;
};
