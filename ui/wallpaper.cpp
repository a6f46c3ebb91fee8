#include "ui/wallpaper.h"

#include "foundation/companion_hooks.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"

void ShowWallpaper() {
    GF_WriteLog(QStringLiteral("[TPrimaryForm.ShowWallpaper]"), false);
    GF_ShowHideWallpaper(false);
}

void HideWallpaper(bool check, int32_t controllersConnected) {
    if (GV_AllowRemoveDesktopBackground.load() && (!check || controllersConnected > 0)) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.HideWallpaper]"), false);
        GF_ShowHideWallpaper(true);
        return;
    }
    GF_WriteLog(QStringLiteral("[TPrimaryForm.HideWallpaper] no hide"), false);
}
