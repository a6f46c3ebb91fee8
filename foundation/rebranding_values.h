#pragma once
// The values a partner's rebranded build carries: display name, company details, a preset access
// password and switches that fix settings or reshape the main window. They come from the
// embedded data resource "REBR", an INI text with one section "REBR" whose keys are short value
// names and whose values are ciphertext under the program's rebranding pass phrase, written with
// the INI escaping. A program without the resource (or with an empty one) is not rebranded and
// calls itself "Zandrex Remote".
//
// Nothing here throws: a missing resource, key or value, a value that does not decrypt or a
// malformed flag all read as empty or false, as in a build that is not rebranded.

#include "foundation/guarded_value.h"
#include "foundation/memory_ini_file.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The rebranding section loaded from the resources; null until GF_LoadRebrandingIni ran. Loading
// replaces the whole object, so a reader keeps a consistent snapshot.
extern GuardedValue<std::shared_ptr<const MemoryIniFile>> GV_RebrandingIni;

// The pass phrase the values of the rebranding section are encrypted with.
QString RebrandingPassPhrase();

// First call of the start-up: replaces GV_RebrandingIni by the content of resource "REBR" (an
// empty INI when the program carries none or it cannot be read). Main thread.
void GF_LoadRebrandingIni();

// The plain text of value `Key`; empty when absent or unreadable. Any thread.
QString GF_GetRebrandingValue(const QString& Key);

// Text values: `an`, `mau`, `cp`, `lan`, `ci`, `au`.
QString GF_GetRebrandingAppName();
QString GF_GetRebrandingMAU();
QString GF_GetRebrandingPresetPassword();
QString GF_GetRebrandingLanguage();
QString GF_GetRebrandingCompanyInfo();
QString GF_GetRebrandingAU();

// Fields 1 to 4 of `ci` (company name, web site, e-mail address, telephone joined by "|");
// empty when absent.
QString GF_GetRebrandingCompanyName();
QString GF_GetRebrandingWebsite();
QString GF_GetRebrandingMail();
QString GF_GetRebrandingPhone();

// Flags: a value of two fields joined by "|", on exactly when the second field is "1".
bool GF_GetRebrandingVO();
bool GF_GetRebrandingRO();
bool GF_GetRebrandingRS();
bool GF_GetRebrandingSS();
bool GF_GetRebrandingABM();
bool GF_GetRebrandingAAB();
bool GF_GetRebrandingEINV();
bool GF_GetRebrandingECIC();
bool GF_GetRebrandingEPRO();
bool GF_GetRebrandingEWNY();
bool GF_GetRebrandingERDB();
bool GF_GetRebrandingCustomIcon();
bool GF_GetRebrandingLC();

// Stores a password as the unattended access password; Encrypt asks for the machine-bound
// encryption. The identity part of the program provides it (GF_SetHostPassword); the start-up
// hands it in, since that part sits above this folder.
using RebrandingHostPasswordSetter = std::function<bool(const QString& Value, bool Encrypt)>;

// Start-up of a rebranded build, main thread: applies the values to the session user's database
// (GV_UserDB) and to the program-wide state: the forced language and address-book user, the
// preset password (through SetHostPassword), the fixed settings as "1"/"0", the invitation and
// receive-only switches; with "-CHANGEINFO" on the command line, the second and third arguments
// become the organisation and the computer description. Arguments is the program's argument
// list, the program path first.
void GF_SetRebrandingData(const RebrandingHostPasswordSetter& SetHostPassword, const QStringList& Arguments);
// The same, storing the preset password with GF_SetHostPassword of the server hooks.
void GF_SetRebrandingData(const QStringList& Arguments);

// A build is rebranded when both `an` and `ci` are present. The start-up keeps the answer in
// GV_bIsRebranded, which all other code reads.
bool GF_IsRebrandedBuild();

// The display name: `an` in a rebranded build, otherwise (or when `an` is empty)
// "Zandrex Remote"; the second form without blanks ("ZandrexRemote").
QString GF_GetProgramName();
QString GF_GetProgramNameNoBlanks();

// Deletes "rebrname.ini" in the program data folder when it exists; a build that is not
// rebranded does so at every start.
void GF_DeleteRebrNameIni();
