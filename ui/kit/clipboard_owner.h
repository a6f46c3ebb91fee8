#pragma once
// Putting data on the X clipboard so that it holds. Qt asks the server for the selection with the
// newest server time this program has seen; when another program took the clipboard after the
// last event this program handled, the server refuses the older time, Qt only prints a warning
// and the data is silently not there. The one way every writer of the program and of its
// companion programs puts data on the clipboard.
//
// Threads: the GUI thread (it handles waiting events).

#include <functional>

class QClipboard;
class QMimeData;

// Makes what `make` builds the clipboard's content (whatever it held is replaced) and checks that
// the server took this program as the owner; if not, handles the waiting events (which carry the
// other program's newer time) and writes once more. True when the data is on the clipboard.
bool PlaceOnClipboard(QClipboard& clipboard, const std::function<QMimeData*()>& make);
