#pragma once
// The print relay's messages, handled alike on both sides of a session: an offer ("CRMFTP"), a
// chunk request ("CSMFTP"), the other side giving up all its jobs with this one ("AFTP") and the
// receiver ending a job ("ERFTP"). Any peer of a session may print to the other side, so these are
// registered on both routers.

#include "transport/protocol/peer_messages.h"

struct THostTextCall;

void PrintOfferReceived(const peer_message::PrintOffer& Message, const THostTextCall& Call);
void PrintChunkRequested(const peer_message::PrintChunkRequest& Message, const THostTextCall& Call);
void PrintJobsDroppedByPeer(const peer_message::PrintJobsDropped& Message, const THostTextCall& Call);
void PrintEndReceived(const peer_message::PrintEnd& Message, const THostTextCall& Call);
