#pragma once
// What a connection state reported by the real-time client means to the session component: the
// status written into the peer, the word its log line names, and whether the state closes a
// viewer's session (a failure closes only a viewer whose peer runs in session 0, decided by the
// caller).

#include "transport/webrtc_types.h"

struct TPeerStatusStep {
    bool Changes = false;  // false for MAX: no status written, no log line, no event
    TPeerConnectionStatus Status = pcNEW;
    const char* Word = "";
    bool Closing = false;
};

TPeerStatusStep PeerStatusStepOf(TWebrtcState State);
