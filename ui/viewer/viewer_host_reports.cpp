// What the host's text commands tell the viewer: monitors, sizes, quality and its address-book
// entry. Called on the dispatching thread: the values go to the session there, the owner's
// handlers are called on the main thread.
#include "ui/viewer/zrtc_win_viewer.h"

void TZRTCWinViewer::ReceiveMonitorsInfo(int32_t Count, int32_t Active, int32_t Width, int32_t Height) {
    FMainThread.Post([this, Count, Active, Width, Height] {
        if (const auto handler = Events().OnReceiveMonitorsInfo)
            handler(this, Count, Active, Width, Height);
    });
}

void TZRTCWinViewer::SetHostResolution(int32_t Width, int32_t Height) {
    FSession.UpdateReports([&](TViewerHostReports& reports) {
        reports.ResolutionWidth = Width;
        reports.ResolutionHeigth = Height;
    });
}

void TZRTCWinViewer::ChangeMonitorResolution(int32_t Width, int32_t Height) {
    FMainThread.Post([this, Width, Height] {
        if (const auto handler = Events().OnChangeMonitorResolution)
            handler(this, Width, Height);
    });
}

void TZRTCWinViewer::ChangeVideoQuality(TZRTCVideoQualty Quality) {
    FMainThread.Post([this, Quality] {
        if (const auto handler = Events().OnChangeVideoQuality)
            handler(this, Quality);
    });
}

void TZRTCWinViewer::SetHostOffBook() {
    FSession.UpdateHostPC([](THostPC& host) { host._is_onBook = false; });
}

void TZRTCWinViewer::SetHostMonitorCount(int32_t Count) {
    FSession.UpdateHostPC([Count](THostPC& host) { host._num_monitor = Count; });
}
