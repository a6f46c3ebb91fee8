#pragma once
// What the server half of the main window asks of the desktop-viewer pipes and the companion
// programs. The companion side implements it; tests record the calls. Calls are made on the main
// thread. The operations arrive with the parts of the server half that use them.

#include "foundation/custom_types.h"

#include <QString>

// A relayed peer message for the desktop-viewer program of the host that sent it.
struct ViewerLine {
    QString hostId{};    // the sender ("from")
    QString device{};    // the sender's device ("PC", "IOS", ...)
    QString guidHost{};  // the sender's remote GUID; empty when it sent none
    TZRTCVideoQualty videoQuality = VQ_NONE;  // of the current outgoing connection
    QString type{};      // the message type, for the log lines
    QString text{};      // the frame exactly as received, to be written as one line
};

class IViewerLinks {
public:
    virtual ~IViewerLinks() = default;

    // Whether a viewer pipe for this host exists (GF_GetViewer), connected or not.
    virtual bool HasViewer(const QString& hostId) = 0;

    // Hands the line to the host's viewer program: finds its pipe (GF_GetViewer), else takes the
    // debugging viewer's process id or starts the program (GF_StartZRDesktopViewer), creates the
    // pipe with the host's device, GUID and video quality (GF_CreateViewer), connects it
    // (TryToConnect, every 200 ms for at most 10 s) and writes the text (SendLine). True only when
    // a connected viewer got the line; a program that cannot be started or a pipe that does not
    // connect is logged and answers false. May hold the main thread while the pipe connects.
    virtual bool SendLineToViewer(const ViewerLine& line) = 0;

    // Asks the viewer program of this host to come to the front ("GOFOGRD" on its pipe,
    // TPipeViewer.SendShow). False, and nothing sent, when no viewer pipe of that host exists.
    virtual bool ShowViewer(const QString& hostId) = 0;
};
