#pragma once
// The program's two clipboard helpers over the program's clipboard (GF_ProgramClipboard). Main
// thread, as every user of the clipboard in the window.

#include <QString>

// Opens the clipboard, replaces its content by the text and closes it again. A clipboard that
// cannot be opened (held by another caller, none reachable) is logged and left as it was; a
// failure while writing is logged (forced) as "[GF_WriteTXTToClipoard] Exception: " + message.
void GF_WriteTXTToClipoard(const QString& Text);

// Opens the clipboard, trying up to Attempts times, Milliseconds apart: true as soon as it opens,
// and the clipboard then stays open for the caller, who must close it (ProgramClipboard::get()
// ->Close()). 0 attempts: false without trying.
bool GF_TryOpenClipboard(int Attempts, int Milliseconds);
