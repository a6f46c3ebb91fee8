#pragma once
// The bytes of the clipboard contents a viewer sends its host, in the encodings the host's
// reader expects (desktopcontrol/received_peer_bytes.h).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

// UTF-8 for a peer at full version 40301001 or below (or unknown, 0), UTF-16LE above.
QByteArray ClipboardTextBytes(const QString& Text, int32_t FullversionRemote);
// True when the text goes in 'C' pieces (peers above 40504004), false for one '4' packet.
bool ClipboardTextInPieces(int32_t FullversionRemote);
// The file-drop list: each local path in its wire shape, a folder with "." in front, followed by
// one UTF-16 NUL, and one more NUL at the end; UTF-16LE.
QByteArray ClipboardFileListBytes(const QStringList& LocalPaths);
// The list as text, for the log.
QString ClipboardFileListText(const QStringList& LocalPaths);
