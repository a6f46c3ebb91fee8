#pragma once
// The host's clipboard, as the desktop viewer hands it to its main program ("PREPARECLIPFILE"),
// which has its file-transfer viewer place it on this side's clipboard: a text as it came, a list
// of files as the entries worth fetching. What the host sent is not trusted: a text longer than
// the file-transfer viewer places, or more entries than it fetches, is refused whole rather than
// cut. Pure; any thread.

#include "foundation/clipboard_file_description.h"

#include <QString>
#include <optional>

// As much as the file-transfer viewer places, in UTF-16 units.
inline constexpr qsizetype kMaxHostClipboardTextUnits = qsizetype(8) << 20;

struct HostClipboard {
    QString format;  // "CLIPTXT" or "CLIPFILE", as the session component reports it
    QString values;  // the text, or the host's description of its copied files
};

// The request line; nothing for an empty or refused clipboard or another format.
std::optional<QString> HostClipboardRequest(const HostClipboard& clipboard, const QString& hostId, const QString& device);
