#include "desktopcontrol/controller_text_handlers.h"

#include "desktopcontrol/win_viewer_interface.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "transport/peer_interface.h"

namespace {

using TControllerTextHandler = void (*)(const THostTextCall& Call);

TControllerTextHandler ControllerHandlerOf(TPeerTextWord Word) {
    using W = TPeerTextWord;
    switch (Word) {
    case W::CHMon: return ControllerMonitorChanging;
    case W::Info: return ControllerScreenInfo;
    case W::MonRes: return ControllerMonitorResolutions;
    case W::MonCHA: return ControllerMonitorsUpdate;
    case W::ICHMonRes: return ControllerMonitorResolutionChanged;
    case W::HeartBeat: return ControllerHeartBeat;
    case W::CORIGHTS: return ControllerRights;
    case W::GUIState: return ControllerGUIState;
    case W::CClose: return ControllerClose;
    case W::Mouse: return ControllerPointer;
    case W::DCreated: return ControllerFolderCreated;
    case W::DropPath: return ControllerDropPath;
    case W::CHQUALITY: return ControllerVideoQuality;
    case W::PRVMode: return ControllerPrivateMode;
    case W::CREMAB: return ControllerAddressBookRemoved;
    default: return nullptr;
    }
}

}  // namespace

std::shared_ptr<IWinViewer> ViewerOf(const THostTextCall& Call) { return Call.Control.getViewer(Call.Id); }

void RunControllerWord(const THostTextCall& Call, const TPeerTextVocabularyEntry& Entry) {
    // The sender passed the gate as this side's host (peer_text_dispatch.cpp).
    if (const TControllerTextHandler handler = ControllerHandlerOf(Entry.Id))
        handler(Call);
}
