#pragma once
// Kept at its old place for the tests that record the wire; the grammar and the vocabulary
// belong to the peer protocol now.
#include "transport/protocol/peer_text_vocabulary.h"
