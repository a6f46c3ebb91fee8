#pragma once
// Which language the program speaks: the one a rebranded build fixes, the one the user chose
// (configuration value "LanguageFile" of the user database), else the one that fits the locale;
// and the user's language and country as the start-up records them.

#include <QString>

// The language names the program carries files for ("Lang" + name).
inline const QString kEnglishLanguage = QStringLiteral("English");

// The language that fits the locale the environment selects for messages, by its Windows
// abbreviation: "IT…" Italian, "ES…" Spanish, "FR…" French, "DE…" German, "PTB…"/"PTG…"
// PortugueseBr, "TR…" Turkish, anything else English. Any thread.
QString LF_GetDefaultLanguage();

// The language to start with: in a rebranded build with a rebranding language, that one (then
// also stored as "LanguageFile" in GV_UserDB); else the stored "LanguageFile". A stored path (an
// older form, with "\" or "/") is reduced to its file name without ".zlf"; an empty value gives
// LF_GetDefaultLanguage. Main thread.
QString LF_StartLanguageName();

// The session user's language as a Windows abbreviation such as "ITA" (from the locale the user
// set for their own sessions: ~/.config/locale.conf, else the account service's record); when
// there is none, the English name of the language of this process's locale ("Italian"; "English"
// for the C locale). Any thread.
QString LF_GetUserLanguage();

// The session user's country in English as Windows names it (from the user's own locale, else
// this process's address locale); empty when unknown. Nation receives the second result, which
// Linux has no source for: always empty. Any thread.
QString LF_GetUserCountry(QString& Nation);
