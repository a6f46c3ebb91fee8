#pragma once
// The English name of the user locale's country, spelled as Windows reports it for the locale,
// which is how the regional server table names its rows. On Linux: the territory of the locale
// the environment selects for addresses (LC_ALL, else LC_ADDRESS, else LANG, as glibc resolves
// them), looked up in a table shipped with the program.

#include <QString>

class ILocaleCountry {
public:
    virtual ~ILocaleCountry() = default;
    // Empty when the locale names no territory ("C", "POSIX") or an unknown one. Any thread.
    virtual QString englishCountryName() const = 0;
};

namespace LocaleCountry {
// The name of the installed locale country (the Linux one unless a test replaced it). Any thread.
QString englishCountryName();
// Replaces the program's locale country; nullptr restores the real one. The caller keeps
// ownership and must restore the real one before destroying its own.
void setLocaleCountry(ILocaleCountry* country);
}  // namespace LocaleCountry

// The Windows English country name of a locale name such as "pt_BR.UTF-8" or "sr_RS@latin";
// empty without a territory or for a territory the table does not know.
QString windowsCountryNameForLocale(const QString& localeName);
