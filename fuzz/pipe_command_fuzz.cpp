// One line of a companion program through the pipe JSON reader and the builder of the clipboard
// documents: whatever the line holds, what is passed on is a single-line JSON object that reads
// back with the entry count the input had.

#include "companions/clip_change_documents.h"
#include "companions/client_registry.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const PipeJsonReader json(line);
    if (!json.isObject())
        return 0;
    ClientTypeFromWhoIAm(json.textOr("$.clienttype"));
    const ClipChangeDocuments documents = BuildClipChangeDocuments(json);
    for (const QString& text : {documents.current, documents.older}) {
        if (text.isEmpty())
            continue;
        if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
            std::abort();
        const PipeJsonReader back(text);
        if (!back.isObject() || back.textOr("$.numfiles") != QString::number(documents.inputCount))
            std::abort();
    }
    return 0;
}
