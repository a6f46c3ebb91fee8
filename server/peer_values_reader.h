#pragma once
// A controller's description and choices, read from the sender block of any peer message
// (GetIntPeeerMessage). The host's own options fill what the frame leaves out; an invitation
// ("Invite") carries the four options of its own and never asks for privacy. Reads program-wide
// settings; any thread.

#include "server/server_frame_reader.h"
#include "transport/webrtc_types.h"

#include <QString>

TPeerValues GetIntPeeerMessage(const ServerFrame& frame);
// A text that is no JSON object gives the host's defaults (logged "[GetIntPeeerMessage] EX").
TPeerValues GetIntPeeerMessage(const QString& text);
