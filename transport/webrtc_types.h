#pragma once
// Enumerations and records of the real-time layer that the client, its peers and their users share.

#include "foundation/custom_types.h"

#include <QString>
#include <cstdint>

// ICE connection state as the client reports it to its users (declaration order is kept: callers
// store and compare these values).
enum class TWebrtcState : uint8_t { CHECKING, CLOSED, COMPLETED, CONNECTING, CONNECTED, DISCONNECTED, FAILED, RNEW, MAX };

// What the desktop control makes of the state events; kept on the peer.
enum TPeerConnectionStatus : uint8_t {
    pcCHECKING, pcCLOSED, pcCONNECTING, pcCONNECTED, pcDISCONNECTED, pcFAILED, pcCOMPLETED, pcNEW
};

// A closed, disconnected or failed connection does not come back: a loop waiting on it ends.
inline bool PeerConnectionGone(TPeerConnectionStatus Status) {
    return Status == pcCLOSED || Status == pcDISCONNECTED || Status == pcFAILED;
}

// Connected: what is sent now can go (the channels may still be opening for a moment).
inline bool PeerConnectionUp(TPeerConnectionStatus Status) { return Status == pcCONNECTED || Status == pcCOMPLETED; }

// TPType_Control: the remote side controls this computer; TPType_Host: this computer controls it.
enum TPeerType : uint8_t { TPType_Control, TPType_Host };

enum class TAudioCodec : uint8_t { OPUS, ISAC };

// Priority of a data channel, passed to the library as its number.
enum TZRTCDataChannelPriority : uint8_t { DCP_kVeryLow = 0, DPC_kLow = 1, DPC_kMedium = 2, DPC_kHigh = 3 };

// What the signalling side knows of a remote peer, handed to AddPeer.
struct TPeerValues {
    QString Computer_descr;
    QString Computer_name;
    QString Ipaddress_lan;
    QString Ipaddress_public;
    QString Organization_name;
    QString Device;
    QString VersionRemote;
    int32_t FullRemoteVersion = 0;  // such as 40504004 for 4.5.4.4
    bool ShareClipboard = false;
    bool AllowOnlyWieving = false;
    bool NeedApprovation = false;
    bool PrivateMode = false;
    bool ShareFiles = false;
    bool UseDefaultICE = false;
    bool isSession0 = false;
    QString Guid;
    TVideoCodec VideoCodec = TVideoCodec::VP8;
};
