#include "companions/companion_message_ports.h"

#include "foundation/guarded_value.h"

namespace {

GuardedValue<CompanionMessagePorts>& Ports() {
    static GuardedValue<CompanionMessagePorts> ports;
    return ports;
}

}  // namespace

namespace CompanionMessagePortsSlot {
void install(CompanionMessagePorts ports) { Ports() = std::move(ports); }
void change(const std::function<void(CompanionMessagePorts&)>& edit) { Ports().update(edit); }
void clear() { Ports() = CompanionMessagePorts{}; }
CompanionMessagePorts current() { return Ports().get(); }
}  // namespace CompanionMessagePortsSlot
