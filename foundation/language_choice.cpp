#include "foundation/language_choice.h"

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/windows_language_abbreviation.h"
#include "platform/locale_country.h"
#include "platform/user_account.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

namespace {

struct AbbreviationRule {
    const char* prefix;
    const char* language;
};

// Tested in this order; the first prefix that matches wins.
constexpr AbbreviationRule kDefaultLanguageRules[] = {
    {"IT", "Italian"}, {"ES", "Spanish"}, {"FR", "French"},       {"DE", "German"},
    {"PTB", "PortugueseBr"}, {"PTG", "PortugueseBr"}, {"TR", "Turkish"},
};

// The value of NAME=value in a shell-style settings file, quotes removed; empty when absent.
QString SettingOfFile(const QString& Path, const QString& Name) {
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QStringList lines = QString::fromUtf8(file.read(64 * 1024)).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.startsWith(Name + QLatin1Char('=')))
            continue;
        QString value = trimmed.mid(Name.size() + 1).trimmed();
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) &&
            value.endsWith(value.front()))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QString();
}

// The locale the session user chose for their own sessions; empty when they chose none.
QString SessionUserLocale() {
    const QString userName = GV_SessionUserName.get();
    const std::optional<UserAccount> account = FindUserAccount(userName);
    if (!account)
        return QString();
    const QString localeConf = FoldersOfUser(*account).roamingAppData + QStringLiteral("/locale.conf");
    for (const QString& name : {QStringLiteral("LC_MESSAGES"), QStringLiteral("LANG")}) {
        const QString value = SettingOfFile(localeConf, name);
        if (!value.isEmpty())
            return value;
    }
    return SettingOfFile(QStringLiteral("/var/lib/AccountsService/users/") + account->name, QStringLiteral("Language"));
}

}  // namespace

QString LF_GetDefaultLanguage() {
    const QString abbreviation = WindowsLanguageAbbreviation(MessagesLocaleName()).left(20).trimmed().toUpper();
    for (const AbbreviationRule& rule : kDefaultLanguageRules)
        if (abbreviation.startsWith(QLatin1String(rule.prefix)))
            return QString::fromLatin1(rule.language);
    return kEnglishLanguage;
}

QString LF_StartLanguageName() {
    TDBUser* userDB = GV_UserDB.load();
    const QString rebranded = GV_RebrandingLanguage.get();
    QString name;
    if (GV_bIsRebranded && !rebranded.isEmpty()) {
        name = rebranded;
        if (userDB)
            userDB->SetConfigValue(QStringLiteral("LanguageFile"), name, 0);
    } else if (userDB) {
        name = userDB->GetConfigValueS(QStringLiteral("LanguageFile"));
    }
    if (name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/'))) {
        static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
        name = name.section(separators, -1).remove(QStringLiteral(".zlf"), Qt::CaseSensitive);
    }
    return name.isEmpty() ? LF_GetDefaultLanguage() : name;
}

QString LF_GetUserLanguage() {
    const QString abbreviation = WindowsLanguageAbbreviation(SessionUserLocale());
    if (!abbreviation.isEmpty())
        return abbreviation;
    const QString locale = MessagesLocaleName().section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    const QLocale::Language language = QLocale(locale).language();
    if (locale.isEmpty() || language == QLocale::C || language == QLocale::AnyLanguage)
        return kEnglishLanguage;
    return QLocale::languageToString(language).left(100).trimmed();
}

QString LF_GetUserCountry(QString& Nation) {
    Nation.clear();
    const QString country = windowsCountryNameForLocale(SessionUserLocale());
    return country.isEmpty() ? LocaleCountry::englishCountryName() : country;
}
