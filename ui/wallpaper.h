#pragma once
// The desktop wallpaper during controlled sessions, through the pipe bridge. ShowWallpaper brings
// it back; HideWallpaper hides it only when the setting AllowRemoveDesktopBackground is on and,
// when `check` is true, at least one controller is connected (`controllersConnected`). Main thread.

#include <cstdint>

void ShowWallpaper();
void HideWallpaper(bool check, int32_t controllersConnected);
