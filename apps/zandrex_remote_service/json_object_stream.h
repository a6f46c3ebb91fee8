#pragma once
// The service pipe's reader: the window writes its commands as bare JSON objects with no line end
// between them, so the bytes of one connection are a stream of objects to be cut where each
// top-level object closes. A malformed object is reported and skipped; the stream goes on with
// the next one.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>

class JsonObjectStream {
public:
    // An object, or the text between two objects, longer than this is dropped whole: nothing a
    // client sends can make the reader keep an unbounded amount.
    static constexpr qsizetype kMaxObjectChars = 64 * 1024;

    struct Read {
        QList<QJsonObject> objects;  // the whole objects completed by this piece, in order
        QStringList malformed;       // why each skipped piece was skipped
    };

    // Feeds the next piece of the stream (any cut, even inside a string or an escape).
    Read feed(const QString& piece);

private:
    void take(QChar c, Read& read);
    void finishObject(Read& read);
    void drop(const QString& why, Read& read);

    QString FObject;     // the object being collected, from its opening brace
    int FDepth = 0;      // open braces and brackets of the object being collected
    bool FInString = false;
    bool FEscaped = false;
    bool FSkippingStray = false;  // reporting stray text once per run, not once per character
};
