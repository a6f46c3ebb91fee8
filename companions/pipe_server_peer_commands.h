#pragma once
// The pipe commands that reach peers: a chat message for a peer (SENDCHATMSG), stopping the
// transfer of clipboard files (ABORTCLIP) and fetching one clipboard file of a peer (RECLFI).
// Paths that go to a peer are written in the wire's shape.

#include <QString>

struct PipeCommand;

void ForwardChatMessage(const PipeCommand& c);
void AbortClipboardFiles(const PipeCommand& c);
void FetchClipboardFile(const PipeCommand& c);
// The stop of a file of a host this program reaches only through its desktop viewer, sent to
// that viewer; false when there is none.
bool StopFileInViewer(const PipeCommand& c, const QString& peerId, const QString& fileId);
