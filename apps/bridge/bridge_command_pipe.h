#pragma once
// The bridge's own pipe, "ZRFGPBpipeipworks" + its process id: a second start of the program asks
// it for the command line the bridge was started with, whose "-pid=" names the running instance.
// It answers COMMANDLINE and nothing else; the answer is fixed at start, so it is sent from the
// pipe's own thread and the bridge's event loop is never involved.

#include "platform/pipe_server.h"

#include <QHash>
#include <QString>
#include <memory>

class BridgeCommandPipe {
public:
    explicit BridgeCommandPipe(QString commandLineAnswer);
    ~BridgeCommandPipe();

    // Serves the pipe of this process; false (logged) when it cannot.
    bool listen(qint64 ownPid);

private:
    void dataIn(int connectionId, const QString& text, bool eol);

    const QString FAnswer;
    QHash<int, QString> FPartial;  // the pipe thread's alone
    std::unique_ptr<PipeServer> FServer;
};
