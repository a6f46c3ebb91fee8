// The system journal's export as the log export reads it: whatever the lines hold, the document
// must be well-formed XML with at most the asked number of events. The same bytes, as one JSON
// object, fill an address-book computer from the web API's keys.

#include "foundation/computer_class_2_0.h"
#include "foundation/journal_event_xml.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    const QByteArray document = JournalJsonToEventXml(input, 5);
    if (!document.startsWith("\xFF\xFE") || document.size() % 2 != 0)
        std::abort();
    QXmlStreamReader reader(QString(reinterpret_cast<const QChar*>(document.constData() + 2), (document.size() - 2) / 2));
    int events = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Event"))
            ++events;
    }
    if (reader.hasError() || events > 5)
        std::abort();

    TComputer2_0 computer;
    FillComputer2_0(computer, nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false));
    return 0;
}
