#pragma once
// The signalling link's own trace: one line per text in and out, per opening, loss and error,
// appended to a file of its own beside the program log. Switched on only by request (a file named
// "-WBSLOG" in the current folder at start-up), because it holds the frames as sent, login
// included.
//
// Threads: used by the link's thread only.

#include <QDate>
#include <QFile>
#include <QString>
#include <QStringView>

class SignallingTrafficLog {
public:
    // The day's trace file in `logFolder` (which ends with a separator): "dd_mm_yyyy" + "WebSocket.txt".
    static QString fileName(const QString& logFolder, const QDate& day);

    explicit SignallingTrafficLog(const QString& path);
    // One line: the time, `what` and `text`; line breaks inside `text` are written as "\n" so
    // that every event stays on one line. A file that cannot be opened is reported once in the
    // program log and the trace stays silent.
    void write(QStringView what, const QString& text = QString());

private:
    QFile FFile;
    bool FFailed = false;
};
