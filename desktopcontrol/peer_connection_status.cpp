#include "desktopcontrol/peer_connection_status.h"

TPeerStatusStep PeerStatusStepOf(TWebrtcState State) {
    switch (State) {
    case TWebrtcState::CHECKING: return {true, pcCHECKING, "CHECKING", false};
    case TWebrtcState::CLOSED: return {true, pcCLOSED, "CLOSED", true};
    case TWebrtcState::COMPLETED: return {true, pcCOMPLETED, "COMPLETED", false};
    case TWebrtcState::CONNECTING: return {true, pcCONNECTING, "CONNECTING", false};
    case TWebrtcState::CONNECTED: return {true, pcCONNECTED, "CONNECTED", false};
    case TWebrtcState::DISCONNECTED: return {true, pcDISCONNECTED, "DISCONNECTED", true};
    case TWebrtcState::FAILED: return {true, pcFAILED, "FAILED", false};
    case TWebrtcState::RNEW: return {true, pcNEW, "NEW", false};
    case TWebrtcState::MAX: break;
    }
    return {};
}
