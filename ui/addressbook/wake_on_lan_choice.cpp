#include "ui/addressbook/wake_on_lan_choice.h"

#include "foundation/global_vars.h"
#include "server/network_functions.h"

void WakeOnLanHereOrThroughItsNetwork(IAddressBookRole& window, QObject* sender, const WakeOnLanTarget& target) {
    QString id = target.idRemote;
    id.remove(QLatin1Char(' '));
    if (target.ipaddress_public.isEmpty() || target.ipaddress_lan.isEmpty() || id.isEmpty())
        return;
    const CT_ComputerInfo own = GV_ComputerInfo.get();
    if (target.ipaddress_public == own.Ip && NF_IsSameLan(own.IpLan, target.ipaddress_lan))
        window.wakeonlan(sender, target.mac_addresses, true);
    else
        window.WakeOnLanAddBookCardClick(target.ipaddress_public, target.ipaddress_lan, id, target.mac_addresses);
}
