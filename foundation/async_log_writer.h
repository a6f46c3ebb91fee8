#pragma once
// The shared back end of the text logs: lines are queued by any thread and appended to their file
// by one pool thread of the log's own, in call order, so that the caller never waits for the disk.

#include "foundation/thread_pool.h"

#include <QDate>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// One queued line.
struct TLogRequest {
    QString LogText;    // the finished line, without line end
    QString Ext;        // extension with its dot (".log")
    QString FileName;   // full path without date and extension
    bool AddDatetime;   // the file name carries the date of writing
};

// FileName + "_" + yyyymmdd + Ext when dated, else FileName + Ext.
QString LogFilePath(const TLogRequest& request, const QDate& dateOfWriting);

// Appends line + CR LF with a single write, so that two processes appending to one file never
// lose or interleave lines. Only the process that creates the file writes the UTF-8 byte-order
// mark. A symbolic link or anything but a plain file at the path is not written through. False
// when the file cannot be written; the line is then lost.
bool AppendLogLine(const QString& path, const QString& line);

class AsyncLogWriter {
public:
    AsyncLogWriter();
    // Writes what is still queued, waiting at most kDestroyDrain; only lines left after that are
    // dropped. A log object freed right after its last line (a finished transfer's log, the
    // program at exit) thus keeps that line.
    ~AsyncLogWriter();

    static constexpr std::chrono::milliseconds kDestroyDrain{2000};

    // Queues the line for writing. Any thread; never blocks on the disk.
    void Queue(TLogRequest request);
    // Waits until every queued line is on disk, at most `limit`. True when nothing is left.
    bool Drain(std::chrono::milliseconds limit);

private:
    void WriteOne(void* data);
    void Finished();

    std::mutex FPendingLock;
    std::condition_variable FIdle;
    int FPending = 0;
    TThreadPool FPool;  // last: its thread must stop before the counters go
};
