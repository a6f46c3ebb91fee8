#pragma once
// The program's local pipe server, "clientremotepipeipworks" + own process id: the companion
// programs and other instances of the program connect to it, say who they are (WHOIAM) and
// exchange one JSON object per line with it. It listens from early in the start-up, before the
// process decides whether it goes on, so that a process that only hands its request over has it
// too; the start-up hands it the main window once the window exists, and the commands that need
// the window do nothing until then. Every line to a companion goes through the outbound queue.
//
// Threads: made and started on the main thread; commands are handled on the pipe's own thread;
// sending, the registry, the window handle and the answers to enquiries are for any thread.

#include "companions/client_registry.h"
#include "companions/pipe_outbound_queue.h"
#include "companions/pipe_server_hooks.h"
#include "foundation/guarded_value.h"
#include "mainform/main_form_interface.h"
#include "platform/pipe_server.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class PipeJsonReader;

class TPipeServer {
public:
    // The pipe's name before the process id.
    static constexpr const char* kPipeNamePrefix = "clientremotepipeipworks";

    explicit TPipeServer(uint32_t processId);
    // Stops the queue (lines still queued are dropped), then the pipe.
    ~TPipeServer();
    TPipeServer(const TPipeServer&) = delete;
    TPipeServer& operator=(const TPipeServer&) = delete;

    // Starts listening; false (errorText() says why) when the name cannot be taken.
    bool listen();
    bool isListening() const { return FServer->isListening(); }
    QString errorText() const { return FServer->errorText(); }
    QString pipeName() const { return FServer->pipeName(); }

    // The main window (PrimaryForm); an empty handle until the start-up hands it over.
    void setPrimaryForm(MainFormHandle<IMainFormInterface> form);
    MainFormHandle<IMainFormInterface> primaryForm() const;

    // The registry of companion programs.
    void AddClient(int32_t id, CT_ClientType type);
    void RemoveClient(int32_t id);
    int32_t GetIdClientType(CT_ClientType type) const { return FClients.idOf(type); }
    const ClientRegistry& clients() const { return FClients; }

    // Queue a line for a connection; never blocks. Always true.
    bool SendMsgToConn(int32_t connectionId, const QString& MsgTXT);
    // Queue a line for the first registration of a type; false (logged) when none is registered.
    // A line for the chat is then held for a while and sent when the chat registers: the chat is
    // started when a session begins, and the room opened at that moment reaches it only so.
    bool SendMSgToClient(CT_ClientType type, const QString& MsgTXT);
    // {"command":"RECIVED"} to the printer program.
    void SendREcivedToVARivozov();

    // Print files received and not yet asked for by the preview (WHTOPRINT), oldest first.
    void addPendingPrintFile(const QString& path);
    QStringList pendingPrintFiles() const;
    // The oldest pending print file, taken off the queue; nothing when none is pending.
    std::optional<QString> takePendingPrintFile();

    // The slots the parts around the server fill (see pipe_server_hooks.h): `change` edits them
    // in place, so each part sets only its own. Any thread.
    void changeHooks(const std::function<void(PipeServerHooks&)>& change);
    PipeServerHooks hooks() const;

    // Runs `call` on the main window; false, without calling, when the server has none.
    template <class Call>
    bool withForm(Call&& call) const { return primaryForm().with(std::forward<Call>(call)); }

    // What the commands leave behind, polled by the senders that wait for an answer.
    GuardedValue<QString> ResultCMD;
    std::atomic<int32_t> ProxyFound{0};
    GuardedValue<QString> ProxyHost;
    std::atomic<int32_t> ProxyPort{0};
    GuardedValue<QString> IdPeer;
    GuardedValue<QString> DropPath;

private:
    void PipeServerOnConnected(int connectionId);
    void PipeServerOnDataIn(int connectionId, const QString& text, bool eol);
    void PipeServerOnDisconnected(int connectionId);
    void handleMessage(int connectionId, const QString& message);

    std::unique_ptr<PipeServer> FServer;
    std::mutex FInboundLock;
    QHash<int, QString> FInbound;
    ClientRegistry FClients;
    mutable std::mutex FFormLock;
    MainFormHandle<IMainFormInterface> FPrimaryForm;
    mutable std::mutex FPrintLock;
    std::deque<QString> FPendingPrintFiles;
    struct HeldLine {
        QString text;
        std::chrono::steady_clock::time_point at;
    };
    std::mutex FHeldLock;  // guards FHeldForChat, and orders sends to a type with its registration
    std::deque<HeldLine> FHeldForChat;
    mutable std::mutex FHooksLock;
    PipeServerHooks FHooks;
    // Last: stopped first, while the pipe it sends on still exists.
    std::unique_ptr<PipeOutboundQueue> FOutbound;
};

// The process's pipe server, made by GF_StartAndConfigurePipeServer; null before. It lives until
// the process ends. Any thread.
TPipeServer* GV_PipeServer();

// Creates the process's pipe server and starts it listening (once; later calls do nothing);
// failures are logged (forced). Main thread.
void GF_StartAndConfigurePipeServer();

// Stops the process's pipe server and frees it, its threads joined; GV_PipeServer() is null
// after. For a process that goes on after it (the program itself leaves through AppExit, which
// runs no destructors). Main thread, never from a pipe handler.
void GF_StopPipeServer();
