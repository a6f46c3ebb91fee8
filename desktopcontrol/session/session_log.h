#pragma once
// The session's own log file ("ZRTC_DControl_yyyymmdd.log" in the chosen folder), shared by the
// facade and every service of the session. A line is written only while the log is active, and
// then only an error line, a line written however, or any line while debugging. Any thread: the
// switches are atomics, the folder a snapshot, the file behind its own lock.

#include "foundation/exception_text.h"
#include "foundation/guarded_value.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <utility>

class IPeer;

namespace ZRTC {
class TTxtFileLog;
}

class SessionLog {
public:
    SessionLog() = default;
    SessionLog(const SessionLog&) = delete;
    SessionLog& operator=(const SessionLog&) = delete;

    // A line that cannot be written is lost, never the caller's: the program log hears of it once.
    void Write(const QString& Line, bool Error, bool WriteHowever = false);
    // What arrived from a peer, for following a session (debug only): the handler, the peer, the size.
    void Received(const char* Handler, const std::shared_ptr<IPeer>& Sender, qsizetype Size);
    // Runs Body; an exception is written "[Operation] EX " + its message, as an error.
    template <class Body>
    void Guarded(const char* Operation, Body&& body);

    bool DebugOn() const { return FDebugOn.load(); }
    void SetDebugOn(bool Value) { FDebugOn.store(Value); }
    // Folder of the log file, with its trailing separator.
    QString Folder() const { return FFolder; }
    void SetFolder(const QString& Value) { FFolder = Value; }
    bool Active() const { return FActive.load(); }
    // Switching on with a folder creates the file there once; switching off keeps it.
    void SetActive(bool Value);

    // Waits at most `limit` for the queued lines to reach the file.
    bool Drain(std::chrono::milliseconds limit);
    // The session's end: the queued lines drained (bounded), the file let go; nothing more is written.
    void Close(std::chrono::milliseconds limit);

private:
    std::shared_ptr<ZRTC::TTxtFileLog> File() const;

    std::atomic<bool> FDebugOn{false};
    std::atomic<bool> FActive{false};
    GuardedValue<QString> FFolder;
    mutable std::mutex FFileLock;  // guards FFile
    std::shared_ptr<ZRTC::TTxtFileLog> FFile;
};

template <class Body>
void SessionLog::Guarded(const char* Operation, Body&& body) {
    try {
        std::forward<Body>(body)();
    } catch (...) {
        Write(QStringLiteral("[%1] EX ").arg(QLatin1String(Operation)) + CurrentExceptionText(), true);
    }
}
