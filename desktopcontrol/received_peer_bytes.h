#pragma once
// Readers of the byte payloads a peer sends besides its commands: clipboard texts, chat texts,
// input events and the cursor-shape packet. Each checks what it reads where the bytes enter and
// never throws.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// The clipboard text of a '4' message: UTF-16 little-endian from a peer above full version
// 40301001, UTF-8 from older ones (and from a peer whose version is unknown, 0). An odd last
// byte of UTF-16 is dropped; invalid sequences read as replacement characters.
QString DecodeClipboardText(const QByteArray& Data, int32_t FullversionRemote);
// UTF-16 little-endian without a byte-order mark (the file-drop list of a '9' message).
QString DecodeUtf16Le(const QByteArray& Data);
// Strict UTF-8: nothing for bytes that are not valid UTF-8, with the reason in Error.
std::optional<QString> DecodeStrictUtf8(const QByteArray& Data, QString& Error);

// The cursor shape a host sends its controllers: 6 bytes of name (ANSI), the hot spot's x and y
// as 16-bit numbers high byte first, then the image as a PNG file.
struct TCursorShapePacket {
    QString Name;
    uint32_t XHotspot = 0;
    uint32_t YHotspot = 0;
    QByteArray Png;
};
// The longest packet that is still refused: a name and a hot spot without any image.
constexpr qsizetype kCursorShapeHeaderBytes = 10;
// Nothing for a packet of kCursorShapeHeaderBytes bytes or fewer.
std::optional<TCursorShapePacket> ReadCursorShapePacket(const QByteArray& Data);
