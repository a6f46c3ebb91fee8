#pragma once
// The component pack's process-wide values that have no home of their own: the quality level
// streaming starts with, and the release of the pack's optional library. The others live beside
// their types: VideoQualitySettings (video_quality.h), DosKeybCodes (keyboard_layout_name.h), the
// cursor table (cursor_table.h) and the secure-attention state (secure_attention_sequence.h).

#include "foundation/video_quality.h"

#include <atomic>

// VQ_NONE at load; the main window sets it from the setting SpeedSetTuning and the streaming
// parameters read it. Any thread.
extern std::atomic<TZRTCVideoQualty> CurrentVideoQuality;

// Frees the message library of the secure-attention sender when it is loaded and clears its
// state; the session component calls it last when it is destroyed. Any thread, once no SendSAS
// runs.
void UnloadOptionalLibrary();
