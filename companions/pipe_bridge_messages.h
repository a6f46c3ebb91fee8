#pragma once
// Messages to the pipe bridge (TCT_CLIPIPE), the companion that owns the tray icon and acts in
// the interactive user's session. Each returns what the pipe server answered (false: the bridge
// is not registered, there is no pipe server, or the message was not built). The tray balloon and
// menu are in tray_messages.h, the two enquiries in companion_enquiries.h. Any thread.

#include <QString>
#include <cstdint>

// HIDEWALPAPER or SHOWWALPAPER: what GF_ShowHideWallpaper does once this part is installed.
bool PipeBridgeShowHideWallpaper(bool Hide);
// OPENURL "url": what GF_OpenURL (and GF_OpenURLByPipeApp) does once this part is installed.
bool PipeBridgeOpenURL(const QString& url);
// REQCPIPE: the bridge ends.
bool GF_ClosePipeApp();
// DEBUGMODE "state" "1"/"0".
bool GF_PipeDebugMODE(bool state);
// REQTISHOW "title", "text", "icon" ("bi_none", "bi_info"), "iconindex" (-1 when none). Only
// through GF_ShowTrayIconBalloon.
bool GF_ShowMessageIcon(const QString& title, const QString& text, const QString& icon, int32_t iconindex);
// CHANGELANG "language"; sent only when the bridge was started (GV_PipeBridgeStarted is not 0).
bool GF_CHangeLanguagePipeApp(const QString& language);
// WAKEUPME "handle": the main window's handle in decimal.
bool GF_SendMakeMeForeground(uint64_t handle);
