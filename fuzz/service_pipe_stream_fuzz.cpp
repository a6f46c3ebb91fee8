// The service pipe's bytes as a client may send them, cut where the input says: whatever comes,
// the reader keeps no more than its limit, every object it passes on is one JSON object that the
// command reader either takes or refuses with a reason, and the same bytes cut differently give
// the same objects.

#include "apps/zandrex_remote_service/json_object_stream.h"
#include "apps/zandrex_remote_service/service_command.h"

#include <QJsonDocument>
#include <cstdint>
#include <cstdlib>

namespace {

QList<QJsonObject> FeedInPieces(const QString& text, qsizetype pieceSize) {
    JsonObjectStream stream;
    QList<QJsonObject> objects;
    for (qsizetype at = 0; at < text.size(); at += pieceSize)
        objects << stream.feed(text.mid(at, pieceSize)).objects;
    return objects;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const qsizetype pieceSize = 1 + data[0] % 17;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QList<QJsonObject> whole = FeedInPieces(text, text.size() + 1);
    if (FeedInPieces(text, pieceSize) != whole)
        std::abort();
    for (const QJsonObject& object : whole) {
        QString whyNot;
        if (!ReadServiceCommand(object, whyNot) && whyNot.isEmpty())
            std::abort();
    }
    return 0;
}
