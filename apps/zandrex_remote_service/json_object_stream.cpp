#include "apps/zandrex_remote_service/json_object_stream.h"

#include "platform/loggable_text.h"

#include <QJsonDocument>
#include <QJsonParseError>

JsonObjectStream::Read JsonObjectStream::feed(const QString& piece) {
    Read read;
    for (const QChar c : piece)
        take(c, read);
    return read;
}

void JsonObjectStream::take(QChar c, Read& read) {
    if (FDepth == 0) {
        if (c == u'{') {
            FObject = c;
            FDepth = 1;
            FSkippingStray = false;
            return;
        }
        if (c.isSpace())
            return;
        // Text outside any object (a stray closing brace, a bare value): skipped up to the next '{'.
        if (!FSkippingStray)
            read.malformed << QStringLiteral("text outside an object");
        FSkippingStray = true;
        return;
    }
    FObject += c;
    if (FObject.size() > kMaxObjectChars) {
        drop(QStringLiteral("object longer than %1 characters").arg(kMaxObjectChars), read);
        FSkippingStray = true;  // the rest of it is stray text now
        return;
    }
    if (FInString) {
        if (FEscaped)
            FEscaped = false;
        else if (c == u'\\')
            FEscaped = true;
        else if (c == u'"')
            FInString = false;
        return;
    }
    if (c == u'"')
        FInString = true;
    else if (c == u'{' || c == u'[')
        ++FDepth;
    else if ((c == u'}' || c == u']') && --FDepth == 0)
        finishObject(read);
}

void JsonObjectStream::finishObject(Read& read) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(FObject.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        read.malformed << QStringLiteral("malformed object (%1): %2").arg(error.errorString(), LoggableText(FObject));
    else
        read.objects << document.object();
    FObject.clear();
}

void JsonObjectStream::drop(const QString& why, Read& read) {
    read.malformed << why;
    FObject.clear();
    FDepth = 0;
    FInString = false;
    FEscaped = false;
}
