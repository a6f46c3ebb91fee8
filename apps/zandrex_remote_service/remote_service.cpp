#include "apps/zandrex_remote_service/remote_service.h"

#include "apps/zandrex_remote_service/session_program_start.h"
#include "platform/pipe_server.h"
#include "platform/user_account.h"

#include <algorithm>

namespace {

// Every user of a graphical session may talk to the service, not only the session of its own
// (which it does not have).
PipePeerPolicy SessionUsersPolicy(const std::shared_ptr<const ISessionDirectory>& sessions, const QString& logindFolder) {
    return PipePeerPolicy(sessions, [sessions, logindFolder](uint32_t uid) {
        for (const GraphicalSession& session : CurrentGraphicalSessions(*sessions, logindFolder).sessions) {
            const std::optional<UserAccount> account = FindUserAccount(session.userName);
            if (account && account->userId == uid)
                return true;
        }
        return false;
    });
}

}  // namespace

RemoteService::RemoteService(RemoteServiceOptions options) : FOptions(std::move(options)) {
    if (!FOptions.sessions)
        FOptions.sessions = ISessionDirectory::create();
}

RemoteService::~RemoteService() {
    if (FPipe)
        FPipe->stop();
}

bool RemoteService::start() {
    PipeServerOptions pipe;
    pipe.pipeName = QLatin1String(kPipeName);
    pipe.events.dataIn = [this](int connectionId, const QString& text, bool) { onData(connectionId, text); };
    pipe.events.disconnected = [this](int connectionId) { FStreams.erase(connectionId); };
    pipe.peers = SessionUsersPolicy(FOptions.sessions, FOptions.logindFolder);
    pipe.log = FOptions.log;
    FPipe = std::make_unique<PipeServer>(std::move(pipe));
    if (!FPipe->listen()) {
        log(QStringLiteral("[RemoteService.Start] cannot serve the pipe: ") + FPipe->errorText());
        return false;
    }
    log(QStringLiteral("[RemoteService.Start] serving %1 for %2").arg(QLatin1String(kPipeName), FOptions.installation.programPath));
    return true;
}

void RemoteService::onData(int connectionId, const QString& text) {
    const JsonObjectStream::Read read = FStreams[connectionId].feed(text);
    for (const QString& why : read.malformed)
        log(QStringLiteral("[RemoteService.DataIn] skipped: ") + why);
    if (read.objects.isEmpty())
        return;
    std::lock_guard lock(FReceivedLock);
    for (const QJsonObject& object : read.objects)
        FReceived.push_back(Received{connectionId, object});
}

void RemoteService::runOnce() {
    std::vector<Received> received;
    {
        std::lock_guard lock(FReceivedLock);
        received.swap(FReceived);
    }
    for (const Received& one : received)
        carryOut(one);
    followSessions();
}

void RemoteService::carryOut(const Received& received) {
    QString whyNot;
    const std::optional<ServiceCommand> command = ReadServiceCommand(received.object, whyNot);
    if (!command) {
        log(QStringLiteral("[RemoteService.Command] refused: ") + whyNot);
        return;
    }
    if (const auto* close = std::get_if<CloseRemoteCommand>(&*command))
        closeRemote(received.connectionId, *close);
    else if (const auto* start = std::get_if<StartInSessionCommand>(&*command))
        startInSession(received.connectionId, *start);
    else if (const auto* mode = std::get_if<MultiUserCommand>(&*command)) {
        FMultiUser = mode->on;
        log(QStringLiteral("[RemoteService.Command] MUTLIUSER %1").arg(FMultiUser ? 1 : 0));
    }
}

uint32_t RemoteService::requesterOf(int connectionId) const {
    // A client that went before its command was carried out has no rights left.
    return FPipe->peerUserId(connectionId).value_or(uint32_t(-1));
}

void RemoteService::endForRequester(uint32_t processId, uint32_t requesterUid) {
    QString whyNot;
    if (!MayEndForRequester(processId, requesterUid, FOptions.installation, whyNot)) {
        log(QStringLiteral("[RemoteService.End] left running: ") + whyNot);
        return;
    }
    log(EndProcess(processId) ? QStringLiteral("[RemoteService.End] ended process %1").arg(processId)
                              : QStringLiteral("[RemoteService.End] process %1 did not end").arg(processId));
}

void RemoteService::closeRemote(int connectionId, const CloseRemoteCommand& command) {
    log(QStringLiteral("[RemoteService.Command] CLOSEAREMOTE from process %1").arg(command.requesterPid));
    const uint32_t requester = requesterOf(connectionId);
    for (const Instance& instance : FInstances)
        endForRequester(instance.processId, requester);
    std::erase_if(FInstances, [&](const Instance& instance) {
        return !RunsInstallationProgram(instance.processId, FOptions.installation);
    });
    const PipeSendResult sent = FPipe->SendLine(connectionId, QLatin1String(kActDoneAnswer));
    if (!sent.ok())
        log(QStringLiteral("[RemoteService.Command] ACTDONE not sent: ") + sent.errorText);
}

void RemoteService::startInSession(int connectionId, const StartInSessionCommand& command) {
    log(QStringLiteral("[RemoteService.Command] STARTINSESSION killpid %1 session %2").arg(command.killPid).arg(command.sessionId));
    if (command.killPid != 0)
        endForRequester(command.killPid, requesterOf(connectionId));
    const QList<GraphicalSession> sessions = CurrentGraphicalSessions(*FOptions.sessions, FOptions.logindFolder).sessions;
    const auto session = std::find_if(sessions.begin(), sessions.end(),
                                      [&](const GraphicalSession& one) { return one.sessionId == command.sessionId; });
    if (session == sessions.end()) {
        log(QStringLiteral("[RemoteService.Command] no graphical session %1").arg(command.sessionId));
        return;
    }
    startProgram(*session);
}

void RemoteService::followSessions() {
    const GraphicalSessionsNow now = CurrentGraphicalSessions(*FOptions.sessions, FOptions.logindFolder);
    // Said once, not every round, until the reason changes.
    if (now.configurationRefused != FConfigurationRefused && !now.configurationRefused.isEmpty())
        log(QStringLiteral("[RemoteService.Sessions] configuration ignored: ") + now.configurationRefused);
    FConfigurationRefused = now.configurationRefused;
    const QList<GraphicalSession>& sessions = now.sessions;
    std::erase_if(FServedSessions, [&](uint32_t served) {
        return std::none_of(sessions.begin(), sessions.end(), [&](const GraphicalSession& one) { return one.sessionId == served; });
    });
    for (const GraphicalSession& session : sessions) {
        if (std::find(FServedSessions.begin(), FServedSessions.end(), session.sessionId) != FServedSessions.end())
            continue;
        FServedSessions.push_back(session.sessionId);
        startProgram(session);
    }
}

void RemoteService::startProgram(const GraphicalSession& session) {
    const ChildStarted started = StartProgramInSession(FOptions.installation, session, FMultiUser);
    if (started.processId == 0) {
        log(QStringLiteral("[RemoteService.Start] cannot start the program for %1 in session %2: error %3")
                .arg(session.userName).arg(session.sessionId).arg(started.error));
        return;
    }
    FInstances.push_back(Instance{started.processId, session.sessionId});
    log(QStringLiteral("[RemoteService.Start] started process %1 for %2 in session %3")
            .arg(started.processId).arg(session.userName).arg(session.sessionId));
}

void RemoteService::log(const QString& line) const {
    if (FOptions.log)
        FOptions.log(line);
}
