#pragma once
// The requests a desktop viewer sends over its pipe, one JSON object a line with the verb under
// "command": the verb is matched exactly (case included), a key that is missing reads as empty,
// and a line that is no object, has no "command" or names an unknown verb changes nothing. Each
// request runs to its end before the next (the link's reader thread calls this once per line);
// what it makes happen goes through the ports.

#include "viewerlink/viewer_request_ports.h"

#include <QString>

void DispatchViewerRequest(IViewerRequestPorts& ports, const QString& line);

// A number the viewer sent as text; 0 when the text is no whole number (or out of range).
int64_t ViewerIntOrZero(const QString& text);
