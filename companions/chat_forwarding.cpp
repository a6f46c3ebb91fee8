#include "companions/chat_forwarding.h"

#include "companions/companion_message_ports.h"
#include "foundation/program_log.h"

void GF_SendChatMSGByDeskViewer(const QString& HostId, const QString& Message) {
    const CompanionMessagePorts ports = CompanionMessagePortsSlot::current();
    if (!ports.SendLineToViewer || !ports.SendLineToViewer(HostId, Message))
        GF_WriteLog(QStringLiteral("[GF_SendChatMSGByDeskViewer] id not found ") + HostId, false);
}

void GF_SendChatMSGToPeer(const QString& ControlId, const QString& Message) {
    const CompanionMessagePorts ports = CompanionMessagePortsSlot::current();
    if (!ports.SendChatMessage) {
        GF_WriteLog(QStringLiteral("[GF_SendChatMSGToPeer] no desktop control ") + ControlId, false);
        return;
    }
    ports.SendChatMessage(ControlId, Message);
}
