#pragma once
// The serial queue of the byte packets of newer peers: each packet is written (the component's
// DoWriteChunkReceived) on the queue's one thread, in arrival order. The queue lives as long as
// the component; packets queued when it goes are released without being written.

#include "desktopcontrol/desktop_control_ref.h"
#include "foundation/thread_pool.h"

#include <QByteArray>
#include <QString>

class TTReceiveDataBytesEvent {
public:
    explicit TTReceiveDataBytesEvent(TDesktopControlRef DeskControl);
    TTReceiveDataBytesEvent(const TTReceiveDataBytesEvent&) = delete;
    TTReceiveDataBytesEvent& operator=(const TTReceiveDataBytesEvent&) = delete;
    // Lets a packet being written finish; the others are released.
    ~TTReceiveDataBytesEvent() = default;

    // Queues the packet and returns at once; dropped once the queue is going. Any thread.
    void DoEvent(const QByteArray& Data, const QString& PeerId);

private:
    struct TEventRequest {
        QByteArray data;
        QString idPeer;
    };
    void HandleRequest(void* Data);

    const TDesktopControlRef _DeskControl;
    TThreadPool _FThreadPool;  // one thread: strict arrival order
};
