#include "native/quol/x_connection.h"

#include "native/quol/quol_log.h"
#include "platform/x_guarded_display.h"

#include <X11/Xlib.h>

namespace quol {
namespace {

void onConnectionLost(Display* display, void*) {
    logError(std::string("[XConnection.onConnectionLost] the connection to display \"") + DisplayString(display) +
             "\" was lost");
}

}  // namespace

_XDisplay* OpenXConnection(const std::string& displayName, const char* who, std::atomic<bool>* lost) {
    Display* display = OpenGuardedXDisplay(displayName, lost, onConnectionLost);
    if (!display)
        logError(std::string("[") + who + "] display \"" + displayName + "\" cannot be opened");
    return display;
}

void CloseXConnection(_XDisplay* display) { CloseGuardedXDisplay(display); }

}  // namespace quol
