#include "ui/viewer/clipboard_payloads.h"

#include "foundation/string_utils.h"
#include "foundation/wire_path.h"
#include "transport/data_channel_messages.h"

#include <QFileInfo>

namespace {

constexpr int32_t kLastUtf8ClipboardVersion = 40301001;

}  // namespace

QByteArray ClipboardTextBytes(const QString& Text, int32_t FullversionRemote) {
    return FullversionRemote <= kLastUtf8ClipboardVersion ? Text.toUtf8() : TextToUtf16LeBytes(Text);
}

bool ClipboardTextInPieces(int32_t FullversionRemote) { return FullversionRemote > ClipboardExtraByteVersion; }

QString ClipboardFileListText(const QStringList& LocalPaths) {
    QString list;
    for (const QString& path : LocalPaths) {
        if (QFileInfo(path).isDir())
            list += QLatin1Char('.');
        list += LocalPathToWire(path) + QChar(0);
    }
    return list + QChar(0);
}

QByteArray ClipboardFileListBytes(const QStringList& LocalPaths) {
    return TextToUtf16LeBytes(ClipboardFileListText(LocalPaths));
}
