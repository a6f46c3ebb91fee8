// A peer's clipboard description through the builder of the file-transfer viewer's PREPARECLIPFILE:
// whatever the description holds, the result is one JSON object on one line whose file list is no
// longer than the count the description gave.

#include "companions/prepare_clip_file.h"
#include "foundation/pipe_json.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString description = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const PrepareClipFile prepared = BuildPrepareClipFile(
        description, {.utilsPath = QStringLiteral("/u/ZandrexClipboardUtils/ZandrexRemote"), .peer = QStringLiteral("987654321"),
                      .ownId = QStringLiteral("123456789"), .device = QStringLiteral("PC")});
    if (prepared.outcome != PrepareClipFile::Outcome::Built)
        return 0;
    if (prepared.line.contains(QLatin1Char('\n')) || prepared.line.contains(QLatin1Char('\r')))
        std::abort();
    const PipeJsonReader back(prepared.line);
    if (!back.isObject() || back.textOr("$.command") != QLatin1String("PREPARECLIPFILE"))
        std::abort();
    if (qint64(back.childCount("$.files")) > prepared.numfiles)
        std::abort();
    return 0;
}
