#pragma once
// The desktop wallpaper a controlled session may have hidden comes back (ShowWallpaper): the pipe
// bridge restores it. Main thread.

void ShowWallpaper();
