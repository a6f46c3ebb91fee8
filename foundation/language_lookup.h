#pragma once
// The loaded language file and the lookups that translate the program's texts. Every user text
// is written in the program in English and looked up at run time: messages by their English
// wording in section "MESSAGES_STRINGS", a form's controls by control name in the section named
// after the form (hints in the form's name + "_HINTS"). A text the file lacks is shown as written.
// Texts write an apostrophe as a grave accent (so no value reads as quoted); every lookup turns
// grave accents back into apostrophes.

#include "foundation/guarded_value.h"
#include "foundation/memory_ini_file.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The loaded language file; null until the first load. A load replaces the whole object, so a
// thread translating while the language changes keeps a consistent snapshot.
extern GuardedValue<std::shared_ptr<const MemoryIniFile>> GV_LanguageIni;

inline const QString kMessagesSection = QStringLiteral("MESSAGES_STRINGS");

// The translation of a message text: the value of IniEscape(Text) in "MESSAGES_STRINGS" (the text
// itself when missing or no file is loaded), IniUnescape'd, grave accents turned into
// apostrophes. Empty for an empty text. Any thread.
QString LF_TradStr(const QString& Text);

// As LF_TradStr, then "@1", "@2", ... replaced by the arguments in ascending order (exact case),
// then grave accents turned into apostrophes (those of the arguments too). Any thread.
QString LF_TradStrArgs(const QString& Text, const QStringList& Arguments);

// The value of Key in Section of the loaded file, Default when missing; grave accents turned into
// apostrophes. Ini is the snapshot to read (a walker takes one for a whole form). Any thread.
QString LF_FormText(const MemoryIniFile* Ini, const QString& Section, const QString& Key, const QString& Default);
QString LF_FormText(const QString& Section, const QString& Key, const QString& Default);

// Told of every lookup (section, key as looked up, the program's own text) while set: how the
// gallery lists the keys the program asks of a language file. Set and cleared on the main thread
// while no other thread translates; null (the default) costs one test per lookup.
using LanguageLookupRecorder = std::function<void(const QString& Section, const QString& Key, const QString& Default)>;
void LF_SetLookupRecorder(LanguageLookupRecorder Recorder);

// Replaces the loaded language file by resource "Lang" + LanguageName (UTF-16LE with byte-order
// mark, or 8-bit text); a missing or unreadable resource leaves an empty file, so every lookup
// gives its default, and logs "[UN_GlobalFunction.GF_LoadLanguageIniFromResources] - Unable to
// Load Lang File from Resources " + reason. Main thread.
void GF_LoadLanguageIniFromResources(const QString& LanguageName);
