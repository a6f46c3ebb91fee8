#include "foundation/windows_language_abbreviation.h"

#include <QHash>
#include <QRegularExpression>
#include <cstdlib>

namespace {

// Language (ISO 639) alone, or language + "_" + territory where Windows names the territory's
// variant apart.
const QHash<QString, QString>& AbbreviationTable() {
    static const QHash<QString, QString> table{
        {"af", "AFK"}, {"ar", "ARA"}, {"az", "AZE"}, {"be", "BEL"}, {"bg", "BGR"}, {"bs", "BSB"}, {"ca", "CAT"},
        {"cs", "CSY"}, {"cy", "CYM"}, {"da", "DAN"}, {"de", "DEU"}, {"de_AT", "DEA"}, {"de_CH", "DES"},
        {"de_LI", "DEC"}, {"de_LU", "DEL"}, {"el", "ELL"}, {"en", "ENU"}, {"en_AU", "ENA"}, {"en_CA", "ENC"},
        {"en_GB", "ENG"}, {"en_IE", "ENI"}, {"en_IN", "ENN"}, {"en_NZ", "ENZ"}, {"en_ZA", "ENS"}, {"es", "ESN"},
        {"es_AR", "ESS"}, {"es_CL", "ESL"}, {"es_CO", "ESO"}, {"es_MX", "ESM"}, {"es_PE", "ESR"}, {"es_US", "EST"},
        {"es_VE", "ESV"}, {"et", "ETI"}, {"eu", "EUQ"}, {"fa", "FAR"}, {"fi", "FIN"}, {"fo", "FOS"}, {"fr", "FRA"},
        {"fr_BE", "FRB"}, {"fr_CA", "FRC"}, {"fr_CH", "FRS"}, {"fr_LU", "FRL"}, {"ga", "IRE"}, {"gl", "GLC"},
        {"he", "HEB"}, {"hi", "HIN"}, {"hr", "HRV"}, {"hu", "HUN"}, {"hy", "HYE"}, {"id", "IND"}, {"is", "ISL"},
        {"it", "ITA"}, {"it_CH", "ITS"}, {"ja", "JPN"}, {"ka", "KAT"}, {"kk", "KKZ"}, {"ko", "KOR"}, {"lt", "LTH"},
        {"lv", "LVI"}, {"mk", "MKI"}, {"ms", "MSL"}, {"nb", "NOR"}, {"nl", "NLD"}, {"nl_BE", "NLB"}, {"nn", "NON"},
        {"no", "NOR"}, {"pl", "PLK"}, {"pt", "PTB"}, {"pt_PT", "PTG"}, {"ro", "ROM"}, {"ru", "RUS"}, {"sk", "SKY"},
        {"sl", "SLV"}, {"sq", "SQI"}, {"sr", "SRB"}, {"sv", "SVE"}, {"sv_FI", "SVF"}, {"sw", "SWK"}, {"th", "THA"},
        {"tr", "TRK"}, {"uk", "UKR"}, {"ur", "URD"}, {"vi", "VIT"}, {"zh", "CHS"}, {"zh_HK", "ZHH"}, {"zh_MO", "ZHM"},
        {"zh_SG", "ZHI"}, {"zh_TW", "CHT"},
    };
    return table;
}

}  // namespace

QString WindowsLanguageAbbreviation(const QString& LocaleName) {
    // language[_territory][.codeset][@modifier]
    static const QRegularExpression form(
        QStringLiteral("\\A([A-Za-z]{2,3})(?:_([A-Za-z]{2}))?(?:\\.[^@]*)?(?:@.*)?\\z"));
    const QRegularExpressionMatch match = form.match(LocaleName);
    if (!match.hasMatch())
        return QString();
    const QString language = match.captured(1).toLower();
    const QString territory = match.captured(2).toUpper();
    const QHash<QString, QString>& table = AbbreviationTable();
    if (!territory.isEmpty()) {
        const auto variant = table.constFind(language + QLatin1Char('_') + territory);
        if (variant != table.constEnd())
            return *variant;
    }
    return table.value(language);
}

QString MessagesLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return QString::fromLocal8Bit(value);
    }
    return QString();
}
