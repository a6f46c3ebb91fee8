#pragma once
// TPipeViewer: the main program's end of one desktop viewer's pipe, "desktopviewerpipe" + the
// viewer's process id, one JSON object per CR LF line in UTF-8. The viewer serves the pipe; this
// side connects, greets it ("HELLO", built by its owner), writes the host's signalling lines and
// the simple commands, and hands every line the viewer sends to its owner's request handler.
//
// Threads: made, connected and destroyed on the main thread. The sends may be used from any
// thread (the main thread, the thumbnail worker, the pipe server's thread): each line goes out
// whole under the pipe's own send lock, so lines of two threads never interleave. The received
// lines and the end of the pipe arrive on the link's reader thread. The facts the viewer's
// requests change are read and written as one snapshot under the link's lock.

#include "foundation/custom_types.h"
#include "foundation/guarded_value.h"
#include "platform/pipe_client.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class TPipeViewer;

// What the viewer's requests change during a session (the rights are those it last reported).
struct PipeViewerState {
    QString _guid_host{};
    QString _id_stats{};  // the open statistics record; empty when none
    QString _device{};
    TZRTCVideoQualty _VideoQuality = VQ_NONE;
    bool _shareClipboard = true;
    bool _allowControl = true;
    bool _allowFileSharing = true;
    // For the session's lines in the program log: the host's computer name, and whether this
    // program asked the viewer to end (DISEXT).
    QString _host_name{};
    bool _ending_asked = false;
};

struct PipeViewerEvents {
    // The greeting, on the thread that connects, as soon as the pipe is connected; an empty text
    // sends nothing.
    std::function<QString(const TPipeViewer& link)> greeting{};
    // Each whole line the viewer sent, line end stripped; on the link's reader thread.
    std::function<void(TPipeViewer& link, const QString& line)> request{};
    // The viewer closed its pipe; on the link's reader thread, never after disconnect().
    std::function<void(TPipeViewer& link)> disconnected{};
};

// Held by shared pointers (weak_from_this names the link to the workers that outlive a request).
class TPipeViewer : public std::enable_shared_from_this<TPipeViewer> {
public:
    static constexpr std::chrono::milliseconds kPipeTimeout{1000};

    // Does not connect.
    TPipeViewer(const QString& IDRemoteHost, const QString& DBPath, uint64_t MHandle, PipeViewerEvents events);
    // Closes the pipe without raising the disconnected event.
    ~TPipeViewer();
    TPipeViewer(const TPipeViewer&) = delete;
    TPipeViewer& operator=(const TPipeViewer&) = delete;

    const uint64_t serial;  // tells this link from a later one of the same host
    const QString _IDHost;  // the registry key
    const QString _pathDB;  // the folder of the user's database
    const uint64_t _MHandle;  // the main window's X11 window id

    void setPid(uint32_t pid) { _pid = pid; }
    uint32_t pid() const { return _pid; }
    QString pipeName() const;
    PipeViewerState state() const { return FState.get(); }
    template <class Change>
    void changeState(Change&& change) {
        FState.update(std::forward<Change>(change));
    }

    // Not connected: connects to the pipe named after the process id and returns whether it is
    // connected now (the greeting has then been sent). Already connected, or a connection error:
    // false. The owner's thread.
    bool TryToConnect();
    bool connected() const { return FPipe.isConnected(); }
    // Closes the pipe; no disconnected event follows. Not from the link's own events.
    void disconnect() { FPipe.disconnect(); }

    // The text as one line. False, nothing sent, when the text holds a line end or is empty,
    // when the pipe is not connected, or when the write failed (logged); a viewer whose buffer
    // stays full for the pipe's time-out counts as a failed write.
    bool SendLine(const QString& text);
    // A text that cannot travel as one line.
    static bool HoldsLineEnd(const QString& text);
    bool SendShow();
    bool SendAddedToAddressBook();
    bool SendDiscconectAndClose();
    bool SendHostOffline();
    bool SendReceiveFileAndSendToCliboard(const QString& namefile, int64_t filesize);
    // STOPFILE: the viewer stops one transfer of its session, by the file's identifier.
    bool SendStopFile(const QString& idFile);

private:
    void DoOnConnected();
    void DoOnDataIn(const QString& text, bool eol);
    void DoOnDisconnected();
    bool SendCommand(const QString& verb, const char* where);

    PipeViewerEvents FEvents;
    std::atomic<uint32_t> _pid{0};
    GuardedValue<PipeViewerState> FState;
    QString _completeMSG;  // the reader thread's line so far
    PipeClient FPipe;      // last: its reader thread ends before the fields above go
};
