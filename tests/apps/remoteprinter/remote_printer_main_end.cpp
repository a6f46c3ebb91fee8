// The main program's end of the printer program's pipe in a process of its own, for the tests that
// run it as a user who is not root: it serves "clientremotepipeipworks" + its process id under the
// data root it inherits, answers every line RECIVED and tells on standard output what came
// ("LINE <text>"), and for a PRINT whether it could read the document ("READ <bytes> <md5 hex>"
// or "UNREADABLE <reason>") after "PRINT <path>". "LISTENING <pid>" once it serves; it ends when
// its standard input closes.

#include "foundation/pipe_json.h"
#include "platform/pipe_server.h"

#include <QCryptographicHash>
#include <QFile>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex outputLock;

void Say(const QString& text) {
    std::lock_guard lock(outputLock);
    std::printf("%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

void TellWhatTheDocumentIs(const QString& path) {
    Say(QStringLiteral("PRINT ") + path);
    QFile document(path);
    if (!document.open(QIODevice::ReadOnly)) {
        Say(QStringLiteral("UNREADABLE ") + document.errorString());
        return;
    }
    const QByteArray bytes = document.readAll();
    Say(QStringLiteral("READ %1 %2").arg(bytes.size()).arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())));
}

}  // namespace

int main() {
    QString partial;
    PipeServer* server = nullptr;
    PipeServer pipe(PipeServerOptions{
        .pipeName = QStringLiteral("clientremotepipeipworks%1").arg(::getpid()),
        .events = {.dataIn = [&](int connection, const QString& text, bool eol) {
            partial += text;
            if (!eol)
                return;
            const QString line = partial;
            partial.clear();
            Say(QStringLiteral("LINE ") + line);
            const PipeJsonReader message(line);
            if (message.textOr("$.command") == QLatin1String("PRINT"))
                TellWhatTheDocumentIs(message.textOr("$.PATH"));
            server->SendLine(connection, QStringLiteral(R"({"command":"RECIVED"})"));
        }}});
    server = &pipe;
    if (!pipe.listen()) {
        Say(QStringLiteral("FAILED ") + pipe.errorText());
        return 1;
    }
    Say(QStringLiteral("LISTENING %1").arg(::getpid()));
    char ignored[256];
    while (::read(STDIN_FILENO, ignored, sizeof ignored) > 0) {
    }
    return 0;
}
