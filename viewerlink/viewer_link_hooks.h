#pragma once
// Lets the parts that reach a host's viewer by its identifier find the links: the chat messages
// forwarded to a host this program controls, and a clipboard file ("RECLFI") for such a host.
// The hooks hold the list weakly; once it is gone they answer "no link". Installed and removed on
// the main thread; the hooks are called from the pipe server's thread.

class DesktopViewerLinks;
class TPipeServer;

// `server` may be null (no local pipe server): then only the chat's port is filled.
void InstallViewerLinkHooks(const DesktopViewerLinks& links, TPipeServer* server);
void RemoveViewerLinkHooks(TPipeServer* server);
