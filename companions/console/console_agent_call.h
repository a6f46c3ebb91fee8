#pragma once
// The local management-console agent's web service, told to read the hand-off values: one SOAP 1.1
// POST of "PostRemote" (namespace "http://ZandrexHS.WindowsService", written without a prefix) with
// the single parameter zandrex_call = "PostRemote". The answer is only logged; nothing waits for
// the agent and nothing is retried.

#include "platform/task_group.h"

#include <QString>
#include <QUrl>
#include <chrono>
#include <stop_token>

struct ConsoleAgentEndpoint {
    static constexpr char kDefaultUrl[] = "http://127.0.0.1:9600/ZandrexHS/service/";
    static constexpr char kSoapAction[] = "http://ZandrexHS.WindowsService/ZHS_Interface/PostRemote";
    static constexpr char kMethodNamespace[] = "http://ZandrexHS.WindowsService";
    QUrl url = QUrl(QString::fromLatin1(kDefaultUrl));
    // A call that has not ended by then is given up (the agent is local; a stuck one must not keep
    // a thread, or the program's close, waiting).
    std::chrono::milliseconds limit = std::chrono::seconds(30);
};

// The request body: XML declaration, SOAP 1.1 envelope, the method element and its parameter.
QByteArray ConsoleAgentSoapEnvelope();

// TWEB_CONSOLE_HTTP_THREAD's QueryConsoleAgent, on the calling thread (it runs its own event loop):
// true with ResultTXT = the answer's text when the agent answered with success; else false with
// the error logged (always). Ends early when Stop is requested.
bool QueryConsoleAgent(const ConsoleAgentEndpoint& Endpoint, QString& ResultTXT, std::stop_token Stop = {});

// Starts one call on a thread of the program's own that nobody waits for; the threads still
// running when the process ends are stopped and waited for then. Any thread.
void StartConsoleAgentCall(const ConsoleAgentEndpoint& Endpoint);
