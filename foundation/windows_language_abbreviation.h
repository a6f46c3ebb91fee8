#pragma once
// The three-letter language abbreviation Windows gives a locale (its LOCALE_SABBREVLANGNAME, as
// "ITA", "PTB", "ENU"), which the language choice and the user's language are stated in. Linux
// locales have no such name, so a table shipped with the program maps them.

#include <QString>

// The abbreviation of a locale name such as "pt_BR.UTF-8", "de_CH" or "it"; the language's
// main abbreviation for a territory the table does not list; empty for "C", "POSIX", an empty
// or malformed name and a language the table does not know.
QString WindowsLanguageAbbreviation(const QString& LocaleName);

// The locale the environment selects for messages, as glibc resolves it: LC_ALL, else
// LC_MESSAGES, else LANG (an empty variable counts as unset); empty when none is set.
QString MessagesLocaleName();
