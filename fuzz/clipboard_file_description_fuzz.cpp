// A copied-files description as a peer or a pipe may send it, through its reader and the desktop
// viewer's request for its main program: whatever the bytes, no more entries than the limit, the
// request (if any) is one JSON object on one line of the host's clipboard, and nothing throws.

#include "apps/desktopviewer/host_clipboard_request.h"
#include "foundation/clipboard_file_description.h"
#include "foundation/pipe_json.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto entries = ReadClipboardDescription(text);
    if (entries.size() > std::size_t(kMaxClipboardDescriptionEntries))
        std::abort();
    for (const QString& local : ClipboardDescriptionLocalFiles(entries))
        if (!local.startsWith(QLatin1Char('/')))
            std::abort();
    for (const char* format : {"CLIPFILE", "CLIPTXT"}) {
        const std::optional<QString> line = HostClipboardRequest({QLatin1String(format), text}, QStringLiteral("1"), QStringLiteral("PC"));
        if (!line)
            continue;
        const PipeJsonReader back(*line);
        if (line->contains(QLatin1Char('\n')) || !back.isObject() ||
            back.textOr("$.command") != QLatin1String("PREPARECLIPFILE") ||
            back.textOr("$.clipboardtype") != QLatin1String(format))
            std::abort();
    }
    return 0;
}
