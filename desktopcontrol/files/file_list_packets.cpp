#include "desktopcontrol/files/file_list_packets.h"

namespace {

constexpr char kTagPC = '2';
constexpr char kTagOO = '7';

QByteArray Packet(char Tag, QChar ListType, const QString& Text) {
    if (ListType.unicode() == 0 || ListType.unicode() > 0x7F)
        return {};
    QByteArray packet;
    const QByteArray body = Text.toUtf8();
    packet.reserve(body.size() + 2);
    packet.append(Tag);
    packet.append(char(ListType.unicode()));
    packet.append(body);
    return packet;
}

QStringList Lines(const QString& Text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = Text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = Text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(Text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < size && Text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(Text.mid(start));
    return lines;
}

}  // namespace

QByteArray FileListPacketPC(const QStringList& Lines, QChar ListType) {
    QString text;
    for (const QString& line : Lines)
        text += line + QStringLiteral("\r\n");
    return Packet(kTagPC, ListType, text);
}

QByteArray FileListPacketOO(const QStringList& Items, QChar ListType) {
    return Packet(kTagOO, ListType, Items.join(QLatin1Char('#')));
}

QStringList ReadFileListText(const QString& Device, const QByteArray& Data) {
    if (Data.isEmpty())
        return {};
    const QString text = QString::fromUtf8(Data);
    if (Device == QLatin1String("PC"))
        return Lines(text);
    if (Device == QLatin1String("MAC"))
        return text.split(QLatin1Char('#'));
    return {};
}

QStringList SplitRemovedNames(const QString& Text) { return Text.split(QLatin1Char('<')); }
