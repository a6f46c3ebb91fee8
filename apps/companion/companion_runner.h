#pragma once
// Plays one companion: connects to the main program's pipe and registers (or, as the desktop-viewer
// end, serves a pipe of its own), records every line it receives, answers as its role does and
// follows its script. Everything but the pipe server's I/O runs on the thread that calls run().

#include "apps/companion/companion_command_line.h"
#include "apps/companion/companion_records.h"
#include "apps/companion/companion_script.h"
#include "apps/companion/thumbnail_publisher.h"
#include "platform/pipe_client.h"
#include "platform/pipe_server.h"

#include <QHash>
#include <QProcessEnvironment>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

class BridgePidSection;
class PipeJsonReader;

class CompanionRunner {
public:
    CompanionRunner(CompanionCommandLine commandLine, CompanionScript script, CompanionRecords& records,
                    QProcessEnvironment environment);
    ~CompanionRunner();

    // The process's exit code: 0 after an ordinary end (the printer program: after its three
    // receipts), 2 no role, 3 no main program's pipe, 4 a receipt did not come, 5 its own pipe's name is taken.
    int run();
    // From a signal handler: end at the next turn of the loop.
    static void requestStop();

private:
    using Clock = std::chrono::steady_clock;
    static constexpr int kMainPipe = -1;       // the connection to the main program's pipe
    static constexpr int kEveryLink = -2;      // every connection to this companion's own pipe

    struct ServerEvent {
        int connectionId;
        QString text;
        bool eol;
        bool gone;
    };
    struct Timer {
        Clock::time_point due;
        ScriptAction action;
    };

    // 0 when set up, else the exit code.
    int startViewerEnd();
    int startOnMainPipe();
    bool connectMainPipe();
    void registerRole();
    bool startServer(const QString& pipeName);
    void startScript();
    int runPrinter();
    bool waitForReceipt(int receiptsBefore);

    void pump(std::chrono::milliseconds wait);
    void queueServerEvent(ServerEvent event);  // the server's I/O thread
    void waitForServerEvents(std::chrono::milliseconds wait);
    void drainServerEvents();
    void runDueTimers();
    void collect(int connectionId, const QString& text, bool eol);
    void handleLine(int connectionId, const QString& line);
    void observe(const QString& verb, const PipeJsonReader& message);
    void answerAsRole(const QString& verb, const PipeJsonReader& message, int connectionId);
    void runAction(const ScriptAction& action, int connectionId);
    void send(int connectionId, const QString& text, bool split = false);
    void logSend(int connectionId, const PipeSendResult& result);
    void closePipe();
    bool mainProgramGone() const;

    CompanionCommandLine FLine;
    CompanionScript FScript;
    CompanionRecords& FRecords;
    QProcessEnvironment FEnvironment;
    CompanionRole FRole;
    Clock::time_point FStarted;
    std::unique_ptr<PipeClient> FClient;
    std::unique_ptr<PipeServer> FServer;
    std::unique_ptr<BridgePidSection> FBridgePid;
    ThumbnailPublisher FThumbnails;
    std::mutex FEventsLock;
    std::condition_variable FServerEventsCame;  // with FEventsLock
    std::deque<ServerEvent> FServerEvents;      // under FEventsLock
    QHash<int, QString> FPartial;  // text of each connection's line so far
    std::vector<Timer> FTimers;
    bool FScriptStarted = false;
    bool FExit = false;
    bool FMainPipeClosed = false;
    int FReceipts = 0;             // RECIVED lines: the printer program waits for them
    int FThumbnailWidth = 0;       // from the main program's HELLO
    int FThumbnailHeight = 0;
};
