#include "foundation/pack_globals.h"

#include "foundation/secure_attention_sequence.h"

std::atomic<TZRTCVideoQualty> CurrentVideoQuality{VQ_NONE};

void UnloadOptionalLibrary() { FreeWmsgApi(); }
