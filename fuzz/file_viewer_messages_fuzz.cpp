// One line from the main program as the file-transfer viewer reads it: whatever the bytes, a
// message that is read stays within its limits (a progress of 0..100, no negative size, a bare
// file name, texts no longer than allowed, a bounded clipboard list asked for one line per file),
// and a report the viewer writes back is one line that reads back to the same text.

#include "apps/fileviewer/clipboard_fetch.h"
#include "apps/fileviewer/file_viewer_messages.h"
#include "foundation/pipe_json.h"

#include <cstdint>
#include <cstdlib>

namespace {

void CheckTransfer(const FileViewerWords::TransferEvent& event) {
    if (event.progress < 0 || event.progress > 100 || event.size < 0 || event.idFile.isEmpty() ||
        event.idFile.size() > FileViewerWords::kMaxNameUnits || event.fileName.contains(QLatin1Char('/')) ||
        event.fileName.contains(QLatin1Char('\\')))
        std::abort();
}

void CheckClipboardList(const FileViewerWords::PrepareClipboardFiles& list) {
    if (list.peer.isEmpty() || list.files.size() > std::size_t(FileViewerWords::kMaxClipboardFiles))
        std::abort();
    ClipboardFetch fetch;
    const QStringList requests = fetch.begin(list);
    if (requests.size() > qsizetype(list.files.size()))
        std::abort();
    for (const QString& request : requests) {
        if (request.contains(QLatin1Char('\n')) || request.contains(QLatin1Char('\r')))
            std::abort();
        const PipeJsonReader back(request);
        if (!back.isObject() || back.textOr("$.command") != QLatin1String("RECLFI"))
            std::abort();
    }
    for (const FileViewerWords::ClipboardFile& file : list.files)
        if (file.size < 0 || file.fileName.contains(QLatin1Char('/')) || file.fileName.contains(QLatin1Char('\\')))
            std::abort();
}

void CheckReportOf(const QString& text) {
    const QString line = FileViewerWords::ClipboardTextChanged(text);
    if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
        std::abort();
    // Lone surrogates would be replaced on the way out; every other text comes back as it was.
    const PipeJsonReader back(line);
    if (!back.isObject() || (text.isValidUtf16() && back.textOr("$.txt") != text))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<FileViewerWords::Message> message = FileViewerWords::Read(line);
    if (!message)
        return 0;
    if (const auto* event = std::get_if<FileViewerWords::TransferEvent>(&*message))
        CheckTransfer(*event);
    if (const auto* clip = std::get_if<FileViewerWords::SetClipboardText>(&*message)) {
        if (clip->text.size() > FileViewerWords::kMaxClipboardTextUnits)
            std::abort();
        CheckReportOf(clip->text);
    }
    if (const auto* list = std::get_if<FileViewerWords::PrepareClipboardFiles>(&*message))
        CheckClipboardList(*list);
    return 0;
}
