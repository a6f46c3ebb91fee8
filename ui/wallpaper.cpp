#include "ui/wallpaper.h"

#include "foundation/companion_hooks.h"
#include "foundation/program_log.h"

void ShowWallpaper() {
    GF_WriteLog(QStringLiteral("[TPrimaryForm.ShowWallpaper]"), false);
    GF_ShowHideWallpaper(false);
}
