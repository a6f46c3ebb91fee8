// An INI file's bytes as the program reads them (byte-order mark, UTF-16 or 8-bit text, any line
// ends), then one write taken from the input: the document written out must read back as the
// same lines, and a value it accepted must read back as written.

#include "foundation/ini_document.h"
#include "foundation/ini_text_encoding.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const QString section = QString::fromStdString(input.ConsumeRandomLengthString(40));
    const QString key = QString::fromStdString(input.ConsumeRandomLengthString(40));
    const QString value = QString::fromStdString(input.ConsumeRandomLengthString(80));
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const IniFileText file = DecodeIniBytes(QByteArray::fromStdString(rest));

    IniDocument document(file.text);
    if (IniDocument(document.text()).lines() != document.lines())
        std::abort();
    document.sectionNames();
    document.keys(section);
    if (document.setValue(section, key, value)) {
        if (document.value(section, key) != value.trimmed())
            std::abort();
        const IniFileText reread = DecodeIniBytes(EncodeIniText(document.text(), file.encoding));
        if (IniDocument(reread.text).value(section, key) != value.trimmed())
            std::abort();
    }
    return 0;
}
