#pragma once
// The component's one-shot threads: each carries the arguments of one call, runs it once on a
// thread of its own and ends. Each holds the component only weakly and does nothing once the
// component is gone. None runs on the main thread: the component hands work here when a handler
// finds itself on the main thread (main_thread_check.h).
//
// Which thread runs them: work that never waits for the main thread may run on the component's
// task group, whose destruction waits for it (StartOneShot with the group). Work that may wait for
// the main thread (a call closed through OnDeleteControl) must never be waited for from there: it
// runs on the process's task group (ProcessTasks), which no component waits for, and ends through
// its weak reference (StartOneShot without a group).

#include "desktopcontrol/desktop_control_ref.h"
#include "platform/task_group.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

class IPeer;
class TWebRtcClientVcl;

// A text command of a peer, handed on from the main thread: ClientWebRTCReceiveData again.
class TTHReceiveDataThreadOLD {
public:
    TTHReceiveDataThreadOLD(TDesktopControlRef AControl, std::shared_ptr<IPeer> ASender, QString AData);
    void Execute() const;

private:
    TDesktopControlRef FControl;
    std::shared_ptr<IPeer> FSender;
    QString FData;
};

// A JSON command of a peer, handed on from the main thread as text and read again here (made when
// the thread is made): ClientWebRTCReceiveDataJSON again. A text that does not read is dropped.
class TTHReceiveDataThread {
public:
    TTHReceiveDataThread(TDesktopControlRef AControl, std::shared_ptr<IPeer> ASender, const QString& JsonMSG);
    void Execute() const;
    bool HasJson() const { return FJsonData.has_value(); }

private:
    TDesktopControlRef FControl;
    std::shared_ptr<IPeer> FSender;
    std::optional<nlohmann::ordered_json> FJsonData;
};

// One frame event, handed on from the main thread: ClientWebRTCRenderFrame again. The client is
// passed on only while it is still the component's own (the thread holds no reference to it).
class TZRTCRenderFrameThread {
public:
    struct TFrame {
        TWebRtcClientVcl* Sender = nullptr;
        bool Local = false;
        bool YuvFrame = false;
        int32_t Rotation = 0;
        QString id;
        int32_t width = 0;
        int32_t height = 0;
    };
    TZRTCRenderFrameThread(TDesktopControlRef AControl, TFrame Frame);
    void Execute() const;

private:
    TDesktopControlRef FControl;
    TFrame FFrame;
};

// Closing a call, handed on from the main thread: ReqCloseCall again; nothing for an empty id.
class TTHCloseCall {
public:
    TTHCloseCall(TDesktopControlRef DesktopControl, QString IdPeer);
    void Execute() const;

private:
    TDesktopControlRef _DesktopControl;
    QString _IdPeer;
};

// Runs the thread's call once on a new thread of the process's task group, which no component
// waits for. Any thread.
template <class TThread>
void StartOneShot(TThread Thread) {
    ProcessTasks().Launch([thread = std::move(Thread)](std::stop_token) { thread.Execute(); });
}

// Runs the thread's call once on a new thread of Group, whose destruction waits for it: only for
// work that never waits for the main thread. Any thread.
template <class TThread>
void StartOneShot(TaskGroup& Group, TThread Thread) {
    Group.Launch([thread = std::move(Thread)](std::stop_token) { thread.Execute(); });
}
