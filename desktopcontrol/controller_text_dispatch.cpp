#include "desktopcontrol/controller_text_handlers.h"

#include "desktopcontrol/win_viewer_interface.h"
#include "desktopcontrol/calls/call_service.h"
#include "desktopcontrol/peer_text_dispatch.h"

std::shared_ptr<IWinViewer> ViewerOf(const THostTextCall& Call) { return Call.Session.Calls.Viewer(Call.Id); }
