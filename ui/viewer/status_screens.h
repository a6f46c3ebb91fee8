#pragma once
// What the drawing panel shows for each state other than a picture: the text, the local cursor,
// whether the connected time stops, and what goes in the lower half. One row per state.

#include "desktopcontrol/viewer_status.h"

#include <optional>

enum class TStatusCursor : uint8_t { Default, Hourglass, Unchanged };
enum class TStatusLowerLine : uint8_t { None, Countdown, Attempt };

struct TStatusScreen {
    const char* Text;
    TStatusCursor Cursor;
    bool StopsConnectedTime;
    TStatusLowerLine Lower;
};

// The screen of a state; nullopt for Connected (the picture) and DisconnectedToRestartSystem
// (only the background).
std::optional<TStatusScreen> StatusScreen(ViewerStatus Status);
