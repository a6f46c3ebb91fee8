#pragma once
// The window's end of the service pipe (CPipeToService): commands written as bare JSON objects
// (no line end: the service reads them as a stream), the service's answers read as lines, and
// the service-done flag that its answer "ACTDONE" sets. Its events come only while the window
// waits for them (doEvents), so they run on the main thread like the rest of the window.
//
// Threads: main thread only.

#include "platform/pipe_client.h"

#include <QJsonObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>

class ServicePipeClient {
public:
    static constexpr char kPipeName[] = "remotepipeservice";
    static constexpr std::chrono::milliseconds kCloseAnswerLimit{20000};
    static constexpr std::chrono::milliseconds kPollStep{50};
    // How long a connect waits for a service too busy to take it; a service that is not there
    // fails at once.
    static constexpr std::chrono::milliseconds kConnectWait{5000};

    ServicePipeClient();

    // "CLOSEAREMOTE" with the own process id, then waits up to Limit of the program's clock for
    // "ACTDONE", the window's events running meanwhile.
    void SendCloseMessaggeToService(std::chrono::milliseconds Limit = kCloseAnswerLimit);
    // "MUTLIUSER" with "state" "1" or "0"; does not wait for an answer. False when not sent.
    bool SendChangeModeToService(bool State);
    // "STARTINSESSION": the service ends KillPid and starts the program in Session. False when not sent.
    bool SendStartInSessionToService(uint32_t KillPid, uint32_t Session);

    // The pipe's input: only {"command":"ACTDONE"} counts; anything else is ignored, a text that
    // does not read is logged.
    void CPipeToServiceDataIn(const QString& Text);
    bool serviceDone() const { return FServiceDone; }
    void clearServiceDone() { FServiceDone = false; }

    // Until the service-done flag is set or Limit of the program's clock passed: the window's
    // events, the pipe's events, a step of 50 ms. True when the flag was set. Milliseconds waited
    // go to Waited when given.
    bool WaitForServiceDone(std::chrono::milliseconds Limit, std::chrono::milliseconds* Waited = nullptr);

private:
    bool Send(const QJsonObject& Command, const QString& Caller);

    PipeClient FPipe;
    QString FLine;  // the answer line being collected
    bool FServiceDone = false;
};

// The start-up's hand-over to the service (OtherInstancesParts::startInSessionThroughService when
// the service is installed): "STARTINSESSION" for the copy KillPid and the own session, on a
// connection of its own. False when it could not be sent.
bool SendStartInSessionThroughService(const QString& KillPid);
