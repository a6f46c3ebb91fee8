#pragma once
// What is known of a remote peer's side and what it may do, held by the peer as one value:
// readers take a snapshot, writers change it in place under the peer's lock (IPeer::Info and
// IPeer::UpdateInfo). The names are those of the peer's properties.

#include "transport/webrtc_types.h"

#include <QString>
#include <cstdint>

struct TPeerInfo {
    TPeerType PeerType = TPType_Host;
    // pcNEW at creation; written by the desktop control from the status events.
    TPeerConnectionStatus ConnectionStatus = pcNEW;
    QString Ipaddress_public;
    QString Ipaddress_lan;
    QString Computer_name;
    QString Computer_descr;
    QString Organization_name;
    QString VersionRemote;
    // The remote program version as one number (4.5.4.4 is 40504004); 0 when unknown.
    int32_t FullversionRemote = 0;
    QString Guid;
    bool ShareClipboard = true;
    bool ShareFiles = true;
    bool OnlyWieving = false;
    bool NeedApprovation = false;
    bool PrivateMode = false;
    bool IsSession0 = false;
    int32_t ActiveMonitor = 0;
    // Clipboard text received so far in pieces.
    QString ClipboardCache;
};
