#pragma once
// The print relay's words in the text dispatcher: "CRMFTP" (an offer), "CSMFTP" (a chunk
// request), "AFTP" (the other side gave up all its jobs with this one) and "ERFTP" (the receiver
// ended a job). Any peer of a session may print to the other side, so these are not bound to
// controllers.

#include "transport/protocol/peer_text_vocabulary.h"

struct THostTextCall;

void RunPrintWord(const THostTextCall& Call, TPeerTextWord Word);
