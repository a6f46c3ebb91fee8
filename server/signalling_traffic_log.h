#pragma once
// The signalling link's own trace: one line per text in and out, per opening, loss and error,
// appended to a file of its own beside the program log. Switched on only by request (a file named
// "-WBSLOG" in the current folder at start-up). The frames are written as sent and received, but
// with every secret in them masked (MaskedSignallingText): the log folder may be readable by
// others, and a trace is something people send along with a fault report.
//
// Threads: used by the link's thread only.

#include <QDate>
#include <QFile>
#include <QString>
#include <QStringView>

// `text` as the trace shows it: a JSON object with the value of each key that carries a password,
// the login digest, an access token, an invitation's code or a relay server's user name and
// password replaced by "***" (an empty value stays empty), in a peer message's payload text too
// (rewritten only when something in it was masked); a bare word ("ping") as it is; anything else that does not read
// as an object only by its length.
QString MaskedSignallingText(const QString& text);

class SignallingTrafficLog {
public:
    // The day's trace file in `logFolder` (which ends with a separator): "dd_mm_yyyy" + "WebSocket.txt".
    static QString fileName(const QString& logFolder, const QDate& day);

    explicit SignallingTrafficLog(const QString& path);
    // One line: the time, `what` and the masked `text`; line breaks inside `text` are written as
    // "\n" so that every event stays on one line. The file is the running user's alone (0600); a
    // name that is a link, or a file of another user, is not written. A file that cannot be opened
    // is reported once in the program log and the trace stays silent.
    void write(QStringView what, const QString& text = QString());

private:
    QString FPath;
    QFile FFile;
    bool FFailed = false;
};
