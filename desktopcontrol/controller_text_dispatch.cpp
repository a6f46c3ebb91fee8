#include "desktopcontrol/controller_text_handlers.h"

#include "desktopcontrol/win_viewer_interface.h"
#include "desktopcontrol/zrtc_desktop_control.h"

std::shared_ptr<IWinViewer> ViewerOf(const THostTextCall& Call) { return Call.Control.getViewer(Call.Id); }
