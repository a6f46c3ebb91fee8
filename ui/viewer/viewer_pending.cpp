// The viewer's operations whose work comes with the input writers.
// Until then each logs its name (debug only) and changes nothing, so that the panel and the
// session component already reach the viewer through its final interface.
#include "ui/viewer/zrtc_win_viewer.h"

namespace {

QString PendingLine(const char* Operation) { return QLatin1Char('[') + QLatin1String(Operation) + QStringLiteral("] pending"); }

}  // namespace

void TZRTCWinViewer::SendMouseMove(int32_t, int32_t) { WriteLog(PendingLine("SendMouseMove"), false, false); }
void TZRTCWinViewer::SendMouseWheel(int32_t, int32_t, int32_t) { WriteLog(PendingLine("SendMouseWheel"), false, false); }
void TZRTCWinViewer::SendMouseUp(TMouseButton, TShiftState, int32_t, int32_t) {
    WriteLog(PendingLine("SendMouseUp"), false, false);
}
void TZRTCWinViewer::SendMouseDown(TMouseButton, TShiftState, int32_t, int32_t) {
    WriteLog(PendingLine("SendMouseDown"), false, false);
}
void TZRTCWinViewer::SendDoubleClick() { WriteLog(PendingLine("SendDoubleClick"), false, false); }
