#pragma once
// Fills the pipe server's slots that the companion messages answer: chat messages forwarded to a
// host's desktop viewer or to a controller, and the drop-target enquiry of a dragging controller.
// Called once the server exists (the start-up, or a test with a server of its own). Any thread.

class TPipeServer;

void InstallCompanionMessageHooks(TPipeServer& server);
