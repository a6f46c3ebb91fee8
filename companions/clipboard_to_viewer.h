#pragma once
// Hands the clipboard content last received from a peer to the file-transfer viewer, which
// places it on the local clipboard: text as SETCLIP, a file list as PREPARECLIPFILE. Any thread.

#include <QString>

// Sends what GV_ClipBoardReceived holds ("CLIPTXT" as SETCLIP, "CLIPFILE" as PREPARECLIPFILE with
// the sender's device), then empties the record whatever it held.
void GF_SetClipboardFromCache(const QString& device);

// PREPARECLIPFILE from a peer's CLIPCHANGE description ("numfiles" and the entries "file0",
// "file1", ...): "utilspath" (the clipboard utility of the companion folder), "peer" and one
// object per entry worth placing (a file with a name and at least one byte, or a folder with its
// path), with "idfile" for files as both peers compute it. Nothing is sent for a description
// without "numfiles" or with fewer than one. What the pipe server answered.
bool GF_SendPrepareClipFileToFileViewer(const QString& description, const QString& peer, const QString& device);
