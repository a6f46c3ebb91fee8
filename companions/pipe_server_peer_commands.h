#pragma once
// The pipe commands that reach peers: a chat message for a peer (SENDCHATMSG), stopping the
// transfer of clipboard files (ABORTCLIP) and fetching one clipboard file of a peer (RECLFI).
// Paths that go to a peer are written in the wire's shape.

struct PipeCommand;

void ForwardChatMessage(const PipeCommand& c);
void AbortClipboardFiles(const PipeCommand& c);
void FetchClipboardFile(const PipeCommand& c);
