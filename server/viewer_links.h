#pragma once
// What the server half of the main window asks of the desktop-viewer pipes and the companion
// programs. The companion side implements it; tests record the calls. Calls are made on the main
// thread. The operations arrive with the parts of the server half that use them.

#include "foundation/custom_types.h"

#include <QString>
#include <cstdint>

// A relayed peer message for the desktop-viewer program of the host that sent it.
struct ViewerLine {
    QString hostId{};    // the sender ("from")
    QString device{};    // the sender's device ("PC", "IOS", ...)
    QString guidHost{};  // the sender's remote GUID; empty when it sent none
    TZRTCVideoQualty videoQuality = VQ_NONE;  // of the current outgoing connection
    QString type{};      // the message type, for the log lines
    QString text{};      // the frame exactly as received, to be written as one line
};

// The simple commands of the main program to a host's viewer program.
enum class ViewerCommand {
    Show,                // "GOFOGRD": bring the viewer's window to the front
    AddedToAddressBook,  // "TABADD": the host has just been added to the address book
    DisconnectAndClose,  // "DISEXT": end the session and close the viewer
    HostOffline,         // "HOSTOFF": the service answered the viewer's reconnection that the host is offline
};

class IViewerLinks {
public:
    virtual ~IViewerLinks() = default;

    // Whether a viewer pipe for this host exists and is connected. A pipe still connecting, or
    // one whose viewer has gone and that waits for its removal, does not count.
    virtual bool HasViewer(const QString& hostId) = 0;

    // Hands the line to the host's viewer program: finds its pipe (GF_GetViewer), else takes the
    // debugging viewer's process id or starts the program (GF_StartZRDesktopViewer), creates the
    // pipe with the host's device, GUID and video quality (GF_CreateViewer), connects it
    // (TryToConnect, every 20 ms for less than 10001 ms of the program's clock, without running
    // the thread's events, so that later frames wait in order) and writes the text (SendLine).
    // True only when a connected viewer got the line. A text holding a line end, a program that
    // cannot be started or a pipe that does not connect is logged and answers false; a pipe that
    // never connected is removed again and the program started for it is ended. May hold the main
    // thread while the pipe connects.
    virtual bool SendLineToViewer(const ViewerLine& line) = 0;

    // The outgoing connection is about to send "init" to the host that `line` names (its
    // device, GUID and video quality; no text): the host's viewer program is started now, and
    // the relay servers its greeting carries are asked for now, so that the host's answer finds
    // both ready instead of waiting for a program start and a web call. The first line of that
    // host takes the prepared viewer (SendLineToViewer). Nothing happens for a host that has a
    // viewer link or a prepared viewer of the same device (its video quality is taken), or while
    // a debugging viewer is named; one prepared for another device is ended and a new one started. A prepared viewer
    // that no line of its host takes within the port's limit is ended.
    virtual void PrepareViewer(const ViewerLine& line) = 0;

    // The user began typing a host's ID: a viewer program for no host yet is started now, unless
    // one already waits (warm, or prepared for a typed ID), so that the host's answer finds one
    // whose start is over; PrepareViewer or the host's first line takes it. Main thread.
    virtual void KeepAViewerWarm() {}

    // CONNECT was pressed for this host: the relay servers its viewer's greeting carries are asked
    // for now, beside the where-is-host call, and PrepareViewer takes the request for that host.
    // Returns at once. A request that has not answered when the greeting goes does not hold it:
    // the greeting carries the servers known without the web API, and the session still connects
    // directly. Main thread.
    virtual void FetchRelayServers(const QString& hostId) { (void)hostId; }

    // The attempt for this host ended before any line of the host came (the where-is-host call
    // refused it, the second factor was not given): a viewer prepared for it is ended. Main thread.
    virtual void AttemptEnded(const QString& hostId) { (void)hostId; }

    // Asks the viewer program of this host to come to the front ("GOFOGRD" on its pipe,
    // TPipeViewer.SendShow). False, and nothing sent, when that host has no connected viewer pipe.
    virtual bool ShowViewer(const QString& hostId) = 0;

    // Sends the command to the connected viewer of this host; false when there is none or the
    // write failed (logged). Any thread.
    virtual bool SendCommandToViewer(const QString& hostId, ViewerCommand command) = 0;

    // "RECLFI": a file has arrived for the host's viewer's clipboard (namefile: its path, filesize:
    // its size in bytes). False when no connected viewer of that host exists. Any thread.
    virtual bool SendReceiveFileAndSendToCliboard(const QString& hostId, const QString& namefile, int64_t filesize) = 0;
};
