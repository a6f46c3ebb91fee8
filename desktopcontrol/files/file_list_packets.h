#pragma once
// The two forms of a file-list packet as this component builds and reads them: the PC form ('2',
// the list type, every line closed by CR LF) and the other form ('7', the list type, the items
// joined by "#", nothing before the first or after the last). The peer layer removes the tag byte
// before a received list reaches the component. Items are not escaped: an item holding "#" reads
// back as two, as every peer reads it.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

// '2', the list type's byte, then each line in UTF-8 followed by CR LF. Empty for a list type
// that is no single byte.
QByteArray FileListPacketPC(const QStringList& Lines, QChar ListType);
// '7', the list type's byte, then the items in UTF-8 with "#" between neighbours. Empty for a
// list type that is no single byte.
QByteArray FileListPacketOO(const QStringList& Items, QChar ListType);

// How a received list's text is cut for the device that sent it: "PC" into lines (CR LF, LF or
// CR end one; a line end at the very end opens no further line), "MAC" at every "#" with the
// empty parts kept. Any other device: nothing. Empty text: nothing.
QStringList ReadFileListText(const QString& Device, const QByteArray& Data);

// A "FsDeleted" text cut at every "<", empty parts included (a<b< gives a, b and "").
QStringList SplitRemovedNames(const QString& Text);
