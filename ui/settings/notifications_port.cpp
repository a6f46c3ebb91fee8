#include "ui/settings/notifications_port.h"

#include "companions/companion_message_ports.h"

#include <QAbstractButton>
#include <atomic>
#include <memory>

void PublishWindowsNotificationsSwitch(QAbstractButton* Toggle, QObject* Context) {
    auto state = std::make_shared<std::atomic<bool>>(Toggle->isChecked());
    QObject::connect(Toggle, &QAbstractButton::toggled, Context, [state](bool on) { *state = on; });
    CompanionMessagePorts ports = CompanionMessagePortsSlot::current();
    ports.WindowsNotificationsOn = [state] { return state->load(); };
    CompanionMessagePortsSlot::install(std::move(ports));
    QObject::connect(Context, &QObject::destroyed, [] {
        CompanionMessagePorts left = CompanionMessagePortsSlot::current();
        left.WindowsNotificationsOn = nullptr;
        CompanionMessagePortsSlot::install(std::move(left));
    });
}
