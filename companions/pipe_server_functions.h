#pragma once
// The program functions that go through the process's pipe server.

#include <QString>

class TPipeServer;

// Answers a controller that dragged a file onto this host's screen: asks the pipe bridge for the
// folder under the pointer and sends it to that controller ("|DropPath|" + folder + "|", the
// folder in the wire's shape). Logged when the bridge gives no folder or the send fails. Not on
// the main thread: it waits for the bridge (up to 2 s) and the send (up to 3 s). Through the
// process's pipe server, or the one given (none: no bridge to ask).
void GF_GetDropPath(const QString& idPeer);
void GetDropPathThrough(TPipeServer* server, const QString& idPeer);

// Asks the pipe bridge to close (REQCPIPE) when it was started; on every way out of the program.
// Any thread; never throws.
void ClosePipeBridge(TPipeServer* server);
