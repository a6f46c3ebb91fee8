#pragma once
// The service stand-in's work: it serves the service pipe "remotepipeservice", carries out the
// three commands, and starts the program with "-SERVICE" as the user of every graphical session
// that appears. The pipe's I/O thread only reads and queues; every command, start and end of a
// process happens on the thread that calls runOnce(), so the service's state has one owner.

#include "apps/zandrex_remote_service/graphical_sessions.h"
#include "apps/zandrex_remote_service/installation_processes.h"
#include "apps/zandrex_remote_service/json_object_stream.h"
#include "apps/zandrex_remote_service/service_command.h"

#include <QJsonObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class PipeServer;

struct RemoteServiceOptions {
    Installation installation{};
    std::shared_ptr<const ISessionDirectory> sessions{};
    std::function<void(const QString& line)> log{};  // any thread
    QString logindFolder = QStringLiteral("/run/systemd/sessions");
};

class RemoteService {
public:
    static constexpr char kPipeName[] = "remotepipeservice";

    explicit RemoteService(RemoteServiceOptions options);
    ~RemoteService();
    RemoteService(const RemoteService&) = delete;
    RemoteService& operator=(const RemoteService&) = delete;

    // Listens on the service pipe. False when the name is taken or cannot be used.
    bool start();
    // Carries out the commands received since the last round, then starts the program in each
    // graphical session that appeared. The owner's thread.
    void runOnce();

private:
    struct Received {
        int connectionId = 0;
        QJsonObject object;
    };
    struct Instance {
        uint32_t processId = 0;
        uint32_t sessionId = 0;
    };

    void onData(int connectionId, const QString& text);
    void carryOut(const Received& received);
    void closeRemote(int connectionId, const CloseRemoteCommand& command);
    void startInSession(int connectionId, const StartInSessionCommand& command);
    void endForRequester(uint32_t processId, uint32_t requesterUid);
    void followSessions();
    void startProgram(const GraphicalSession& session);
    uint32_t requesterOf(int connectionId) const;
    void log(const QString& line) const;

    RemoteServiceOptions FOptions;
    std::unique_ptr<PipeServer> FPipe;
    // Read and written only on the pipe's I/O thread.
    std::map<int, JsonObjectStream> FStreams;
    std::mutex FReceivedLock;  // guards FReceived
    std::vector<Received> FReceived;
    // The owner's thread only.
    std::vector<Instance> FInstances;
    std::vector<uint32_t> FServedSessions;
    QString FConfigurationRefused;  // the reason last logged
    bool FMultiUser = false;
};
