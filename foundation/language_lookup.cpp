#include "foundation/language_lookup.h"

#include "foundation/ini_escape.h"
#include "foundation/program_log.h"
#include "foundation/rcdata_resources.h"

#include <exception>

GuardedValue<std::shared_ptr<const MemoryIniFile>> GV_LanguageIni;

namespace {

LanguageLookupRecorder Recorder;

void Record(const QString& Section, const QString& Key, const QString& Default) {
    if (Recorder)
        Recorder(Section, Key, Default);
}

QString GraveAccentsToApostrophes(QString Text) { return Text.replace(QChar(0x0060), QLatin1Char('\'')); }

// The message's stored translation, escaped as stored; the text itself when there is none.
QString LookUpMessage(const QString& Text) {
    Record(kMessagesSection, IniEscape(Text), Text);
    const std::shared_ptr<const MemoryIniFile> ini = GV_LanguageIni.get();
    if (!ini)
        return Text;
    return ini->ReadString(kMessagesSection, IniEscape(Text), Text);
}

}  // namespace

QString LF_TradStr(const QString& Text) {
    if (Text.isEmpty())
        return QString();
    QString result = Text;
    try {
        result = LookUpMessage(Text);
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[UN_LanguageFunction.LF_TradStr] - Error: ") + QString::fromLocal8Bit(e.what()), true);
    }
    return GraveAccentsToApostrophes(IniUnescape(result));
}

QString LF_TradStrArgs(const QString& Text, const QStringList& Arguments) {
    if (Text.isEmpty())
        return QString();
    QString result = Text;
    try {
        result = LookUpMessage(Text);
    } catch (const std::exception&) {
    }
    result = IniUnescape(result);
    for (qsizetype i = 0; i < Arguments.size(); ++i)
        result.replace(QLatin1Char('@') + QString::number(i + 1), Arguments[i], Qt::CaseSensitive);
    return GraveAccentsToApostrophes(result);
}

QString LF_FormText(const MemoryIniFile* Ini, const QString& Section, const QString& Key, const QString& Default) {
    Record(Section, Key, Default);
    return GraveAccentsToApostrophes(Ini ? Ini->ReadString(Section, Key, Default) : Default);
}

QString LF_FormText(const QString& Section, const QString& Key, const QString& Default) {
    return LF_FormText(GV_LanguageIni.get().get(), Section, Key, Default);
}

void LF_SetLookupRecorder(LanguageLookupRecorder NewRecorder) { Recorder = std::move(NewRecorder); }

void GF_LoadLanguageIniFromResources(const QString& LanguageName) {
    auto ini = std::make_shared<MemoryIniFile>();
    const std::optional<QByteArray> bytes = ReadRcDataResource(QStringLiteral("Lang") + LanguageName);
    if (bytes)
        ini->LoadFromBytes(*bytes);
    else
        GF_WriteLog(QStringLiteral("[UN_GlobalFunction.GF_LoadLanguageIniFromResources] - Unable to Load Lang File from "
                                   "Resources Resource Lang") +
                        LanguageName + QStringLiteral(" not found"),
                    false);
    GV_LanguageIni = std::shared_ptr<const MemoryIniFile>(std::move(ini));
}
