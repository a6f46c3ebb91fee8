// The bytes of a file as the version reader sees an executable it did not build: the ELF headers,
// the note sections and the version block's strings. Whatever the bytes, the reader returns a
// block or none, and a block always holds all twelve strings.

#include "platform/version_block.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::optional<VersionBlock> block = ParseVersionBlock(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (block) {
        qsizetype total = 0;
        for (const QString& text : block->strings)
            total += text.size();
        if (total > qsizetype(size))
            std::abort();
    }
    return 0;
}
