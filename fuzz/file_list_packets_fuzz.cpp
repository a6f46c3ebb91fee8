// A file list a peer sends, read as each device's text: the PC reading must give back, once its
// lines are written again in the PC form, the very lines it read; the other reading must give back
// its text when its items are joined again. The removed-names reading likewise.

#include "desktopcontrol/files/file_list_packets.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    const QStringList lines = ReadFileListText(QStringLiteral("PC"), bytes);
    for (const QString& line : lines)
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
            std::abort();
    const QByteArray pc = FileListPacketPC(lines, QLatin1Char('L'));
    if (pc.size() < 2 || pc.at(0) != '2' || pc.at(1) != 'L' || ReadFileListText(QStringLiteral("PC"), pc.mid(2)) != lines)
        std::abort();

    const QStringList items = ReadFileListText(QStringLiteral("MAC"), bytes);
    if (!bytes.isEmpty() && items.join(QLatin1Char('#')) != text)
        std::abort();
    const QByteArray oo = FileListPacketOO(items, QLatin1Char('D'));
    if (oo.size() < 2 || oo.at(0) != '7' || oo.at(1) != 'D' || oo.mid(2) != text.toUtf8())
        std::abort();

    if (!ReadFileListText(QStringLiteral("IOS"), bytes).isEmpty())
        std::abort();
    if (SplitRemovedNames(text).join(QLatin1Char('<')) != text)
        std::abort();
    return 0;
}
