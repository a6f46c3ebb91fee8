// The other process of the pipe tests. Its data root comes from the environment, as a companion
// program's does.
//   pipe_peer serve <pipe>     serves the pipe, says "READY" (or "FAIL <why>") and runs until its
//                              standard input closes or it is killed
//   pipe_peer pieces <pipe>    sends "abc", "def", "ghi" + CR LF as three writes, each after the
//                              server's "ack" for the one before
//   pipe_peer endings <pipe>   sends "one\r\ntwo\n\r\ntail" in one write and exits at once
//   pipe_peer big <pipe>       sends one line of 1 MiB (letters a..z repeated) and waits for "ack"

#include "platform/pipe_client.h"
#include "platform/pipe_server.h"

#include <QStringList>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

int serve(const QString& pipeName) {
    PipeServer server({.pipeName = pipeName});
    if (!server.listen()) {
        std::printf("FAIL %s\n", server.errorText().toLocal8Bit().constData());
        return 1;
    }
    std::printf("READY\n");
    std::fflush(stdout);
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}

// Sends each text as it is (no line end of the client's own) and waits for an "ack" line after
// each when asked to.
int send(const QString& pipeName, const QStringList& writes, bool waitForAcks) {
    int acks = 0;
    PipeClient client({.lineEnd = QString(),
                       .delivery = PipeDelivery::CallingThread,
                       .events = {.dataIn = [&acks](const QString& text, bool eol) { acks += eol && text == QLatin1String("ack"); }}});
    if (!client.connect(pipeName, 2s)) {
        std::fprintf(stderr, "connect: %s\n", client.errorText().toLocal8Bit().constData());
        return 1;
    }
    for (int i = 0; i < writes.size(); ++i) {
        if (!client.sendLine(writes[i]).ok())
            return 2;
        for (int step = 0; waitForAcks && acks <= i && step < 1000; ++step)
            client.doEvents(10ms);
        if (waitForAcks && acks <= i)
            return 3;
    }
    return 0;
}

QString bigLine() {
    QString line(1 << 20, QChar());
    for (int i = 0; i < line.size(); ++i)
        line[i] = QChar('a' + i % 26);
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 9;
    const QString pipeName = QString::fromLocal8Bit(argv[2]);
    const std::string mode = argv[1];
    if (mode == "serve")
        return serve(pipeName);
    if (mode == "pieces")
        return send(pipeName, {"abc", "def", "ghi\r\n"}, true);
    if (mode == "endings")
        return send(pipeName, {"one\r\ntwo\n\r\ntail"}, false);
    if (mode == "big")
        return send(pipeName, {bigLine() + "\r\n"}, true);
    return 9;
}
