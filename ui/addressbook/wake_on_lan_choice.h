#pragma once
// Where a computer of the history or the address book is woken from: a computer behind this
// computer's public address and in its local network is woken here (the packets broadcast by the
// window's wakeonlan); any other through installations of its own network.

#include "mainform/address_book_role.h"

#include <QString>

class QObject;

struct WakeOnLanTarget {
    QString ipaddress_public;
    QString ipaddress_lan;
    QString idRemote;  // blanks allowed: they are taken out
    QString mac_addresses;
};

// Nothing happens when the public address, the local address or the identifier is missing.
void WakeOnLanHereOrThroughItsNetwork(IAddressBookRole& window, QObject* sender, const WakeOnLanTarget& target);
