#include "desktopcontrol/receive_data_bytes_event.h"

#include "foundation/exception_text.h"
#include "foundation/program_log.h"

#include <memory>

TTReceiveDataBytesEvent::TTReceiveDataBytesEvent(TDesktopControlRef DeskControl)
    : _DeskControl(std::move(DeskControl)),
      _FThreadPool([this](void* Data, TSimpleThread&) { HandleRequest(Data); }, 1,
                   [](void* Data) { delete static_cast<TEventRequest*>(Data); }) {}

void TTReceiveDataBytesEvent::DoEvent(const QByteArray& Data, const QString& PeerId) {
    auto request = std::make_unique<TEventRequest>(TEventRequest{Data, PeerId});
    try {
        _FThreadPool.Add(request.get());
        request.release();  // the pool's now: its handler or its discard event frees it
    } catch (const EThreadStackFinalized&) {
        // The component is going: the packet is dropped with it.
    }
}

void TTReceiveDataBytesEvent::HandleRequest(void* Data) {
    const std::unique_ptr<TEventRequest> request(static_cast<TEventRequest*>(Data));
    try {
        WithDesktopControl(_DeskControl, [&](IDesktopControl& control) {
            control.DoWriteChunkReceived(control.GetPeer(request->idPeer), request->data);
        });
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TTReceiveDataBytesEvent.ProcessEventRequest] EX ") + CurrentExceptionText(), true);
    }
}
