#include "apps/companion/companion_language.h"

#include "foundation/language_lookup.h"
#include "foundation/native_library_extraction.h"
#include "foundation/program_folders.h"
#include "foundation/program_log.h"

#include <QFile>
#include <memory>

namespace {

// A language file is some tens of kilobytes; a file far longer is not one of ours.
constexpr qint64 kMaxLanguageFileBytes = qint64(4) << 20;

// The name as the program writes its file, or empty: the name comes from the pipe or the command
// line and becomes part of a path, so only the program's own names are taken.
QString KnownLanguageName(const QString& name) {
    for (const QString& known : ExtractedLanguageNames())
        if (known.compare(name, Qt::CaseInsensitive) == 0)
            return known;
    return {};
}

}  // namespace

bool LoadCompanionLanguage(const QString& LanguageName) {
    auto ini = std::make_shared<MemoryIniFile>();
    bool loaded = false;
    if (const QString known = KnownLanguageName(LanguageName); !known.isEmpty()) {
        QFile file(ProgramLanguageFolder() + QStringLiteral("Lang") + known);
        if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxLanguageFileBytes) {
            ini->LoadFromBytes(file.read(kMaxLanguageFileBytes));
            loaded = true;
        } else {
            GF_WriteLog(QStringLiteral("[Companion] language file not read: ") + file.fileName(), false);
        }
    } else if (!LanguageName.isEmpty()) {
        GF_WriteLog(QStringLiteral("[Companion] not a language of the program: ") + LanguageName.left(64), false);
    }
    GV_LanguageIni = std::shared_ptr<const MemoryIniFile>(std::move(ini));
    return loaded;
}
