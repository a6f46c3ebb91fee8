// A language file's bytes as the program loads them (byte-order mark, UTF-16 or 8-bit text), then
// the lookups a form and a message make with texts taken from the input: nothing may crash, and
// no result may keep a grave accent (every lookup turns them into apostrophes), and the loaded
// file's hashed lookups must answer exactly as the INI document they index.

#include "foundation/ini_document.h"
#include "foundation/ini_text_encoding.h"
#include "foundation/language_lookup.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void RequireNoGraveAccent(const QString& text) {
    if (text.contains(QChar(0x0060)))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const QString text = QString::fromStdString(input.ConsumeRandomLengthString(80));
    const QString section = QString::fromStdString(input.ConsumeRandomLengthString(40));
    QStringList arguments;
    for (int count = input.ConsumeIntegralInRange(0, 12); count > 0; --count)
        arguments.append(QString::fromStdString(input.ConsumeRandomLengthString(20)));
    const QByteArray bytes = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());
    auto ini = std::make_shared<MemoryIniFile>();
    ini->LoadFromBytes(bytes);
    GV_LanguageIni = std::shared_ptr<const MemoryIniFile>(ini);
    const IniDocument document(DecodeIniBytes(bytes).text);
    const QString absent = QStringLiteral("\x01absent");
    if (ini->ReadString(section, text, absent) != document.value(section, text).value_or(absent))
        std::abort();
    for (const QString& name : document.sectionNames())
        for (const QString& key : document.keys(name))
            if (ini->ReadString(name, key, absent) != document.value(name, key).value_or(absent))
                std::abort();

    RequireNoGraveAccent(LF_TradStr(text));
    RequireNoGraveAccent(LF_TradStrArgs(text, arguments));
    RequireNoGraveAccent(LF_FormText(section, text, text));
    for (const QString& name : ini->ReadSections())
        for (const QString& key : ini->ReadSection(name))
            RequireNoGraveAccent(LF_FormText(ini.get(), name, key, QString()));
    if (text.isEmpty() && !LF_TradStr(text).isEmpty())
        std::abort();
    GV_LanguageIni = nullptr;
    return 0;
}
