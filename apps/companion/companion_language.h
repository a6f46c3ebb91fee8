#pragma once
// The program's language in a companion program: the language file the main program wrote to its
// language folder at start-up (ProgramLanguageFolder, under the same data root the companion runs
// with), loaded for the language lookups (LF_TradStr), named by "-language=" or by CHANGELANG.
// Main thread.

#include <QString>

// Loads the named language; false, and the program's own English texts, for a name that is not
// one of the languages the program writes, or a file missing or too long to be one.
bool LoadCompanionLanguage(const QString& LanguageName);
