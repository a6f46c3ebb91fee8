#include "platform/locale_country.h"

#include "platform/linux/windows_country_name_table.h"

#include <QRegularExpression>
#include <atomic>
#include <cstdlib>

namespace {

// The variables glibc consults for the address category, strongest first; an empty one counts as
// unset.
QString addressLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_ADDRESS", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return QString::fromLocal8Bit(value);
    }
    return QString();
}

class LinuxLocaleCountry final : public ILocaleCountry {
public:
    QString englishCountryName() const override { return windowsCountryNameForLocale(addressLocaleName()); }
};

LinuxLocaleCountry linuxCountry;
std::atomic<ILocaleCountry*> activeCountry{&linuxCountry};

}  // namespace

namespace LocaleCountry {
QString englishCountryName() { return activeCountry.load(std::memory_order_acquire)->englishCountryName(); }
void setLocaleCountry(ILocaleCountry* country) {
    activeCountry.store(country ? country : &linuxCountry, std::memory_order_release);
}
}  // namespace LocaleCountry

QString windowsCountryNameForLocale(const QString& localeName) {
    // language[_territory][.codeset][@modifier]
    static const QRegularExpression form(QStringLiteral("\\A[A-Za-z]{2,3}_([A-Za-z]{2})(?:\\.[^@]*)?(?:@.*)?\\z"));
    const QRegularExpressionMatch match = form.match(localeName);
    if (!match.hasMatch())
        return QString();
    return windowsCountryNameForTerritory(match.captured(1).toUpper());
}
