#include "ui/hostsession/primary_form_host_session.h"

#include "desktopcontrol/zrtc_desktop_control.h"
#include "platform/workstation_lock.h"
#include "ui/controller_left.h"
#include "ui/hostsession/control_disconnect.h"

PrimaryFormHostSession::PrimaryFormHostSession(PrimaryFormHostSessionParts parts)
    : FLinks(HostSessionLinks::Through(parts.client, parts.control, parts.viewers)),
      FLock(IWorkstationLock::create()),
      FClipboard(ClipboardRelayParts{.links = FLinks}) {
    FList = std::make_unique<ConnectedControlsList>(ConnectedControlsListParts{
        .scrollBox = parts.connectedList,
        .window = parts.window,
        .links = FLinks,
        .ask = parts.ask,
        .disconnect = [this](const QString& id) { DisconnectControl(id, CT_TReasonsToDisconnect::toDisconnect); },
    });
    std::weak_ptr<TZRTCDesktopControl> control = parts.control;
    FEvents = std::make_unique<HostSessionEvents>(HostSessionEventsParts{
        .links = FLinks,
        .list = FList.get(),
        .getControlInfo = parts.getControlInfo,
        .controllerLeft = [this](const QString& id) { ControllerLeft(id); },
        .monitors = [control] {
            const auto held = control.lock();
            return held ? held->MonitorInfo() : std::vector<ZRTCMonitor>{};
        },
        .updateDisplaySettings = parts.updateDisplaySettings,
        .autoUpdate = parts.autoUpdate,
        .reboot = parts.reboot,
        .rebootPCinSafeMode = parts.rebootPCinSafeMode,
        .showRemotePrinterWindow = parts.showRemotePrinterWindow,
        .closeRemotePrinterWindow = parts.closeRemotePrinterWindow,
        .receiveClipboard = [this](const std::shared_ptr<IPeer>& sender, const QString& format, const QString& values) {
            FClipboard.RTCDesktopControlReceiveClipboard(sender, format, values);
        },
    });
    if (parts.control)
        FEvents->Bind(*parts.control);
}

PrimaryFormHostSession::~PrimaryFormHostSession() = default;

void PrimaryFormHostSession::DisconnectControl(const QString& id, CT_TReasonsToDisconnect reason) {
    ::DisconnectControl(id, reason, FLinks, [this](const QString& missing) { ControllerLeft(missing); });
}

void PrimaryFormHostSession::CloseAllConrtolConnection(CT_TReasonsToDisconnect reason) {
    ::CloseAllConrtolConnection(reason, FLinks, [this](const QString& missing) { ControllerLeft(missing); });
}

void PrimaryFormHostSession::ControllerLeft(const QString& id) {
    UpdateConnectedControlsState(id, {.controllersConnected = [this] {
                                          return FLinks.controls ? int32_t(FLinks.controls().size()) : 0;
                                      },
                                      .removeFromList = [this](const QString& left) { FList->DeleteControlFromListBox(left); },
                                      .lock = FLock.get()});
}
