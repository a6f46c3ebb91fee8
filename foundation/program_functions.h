#pragma once
// Small program functions the main window, the signalling code and the background threads call:
// identifiers and random values, the toggle-switch and codec conversions, colours, and a few
// questions answered through the neighbours' hooks. None keeps state.

#include "foundation/custom_types.h"

#include <QString>
#include <cstdint>
#include <functional>

class TDBUser;

// A new GUID in its usual text form with braces, upper case ("{1B4E28BA-2FA1-11D2-883F-B9A761BDE3FB}");
// Strip removes every "{", "}" and "-": 32 upper-case hexadecimal digits. (Not GF_NewGuidString,
// whose form is lower case without braces.)
QString GF_NewGUIDString(bool Strip);

// Replaces every occurrence of OldText by NewText, without regard to case when IgnoreCase is set.
QString GF_ReplaceString(const QString& Text, const QString& OldText, const QString& NewText, bool IgnoreCase);

// The temporary access password: the first 5 and last 2 digits of a new stripped GUID, lower
// case; always 7 characters of 0-9 and a-f.
QString GF_GenerateRandomPassword();

// Hours := s div 3600; minutes := s div 60 - hours * 60; seconds := s mod 60.
void GF_SecondsToHMS(int64_t Seconds, int64_t& Hours, int64_t& Minutes, int64_t& Secs);

// The state of a toggle switch; any state other than off counts as on.
enum TSwitchState : uint8_t { sw_Off = 0, sw_On = 1 };
bool GF_SwitchStateToBool(int State);
TSwitchState GF_BoolToSwitchState(bool Value);

// Codec names exactly as peers write them: "VP9" 1, "H264" 2, "AV1" 3, "H265" 4; any other name
// ("VP8", a lower-case name, an empty text) gives 2, H264.
int GF_VideoCodecNameToNumber(const QString& Name);
// 0 "VP8", 1 "VP9", 3 "AV1", 4 "H265", anything else "H264".
QString GF_VideoCodecNumberToName(int Number);

// A colour as red, green and blue, each 0 to 255.
struct TRgbColor {
    int Red = 0;
    int Green = 0;
    int Blue = 0;
    bool operator==(const TRgbColor&) const = default;
};
// Returns a number from 0 to Range - 1.
using RandomSource = std::function<int(int Range)>;
// A darker, varied tone of the colour: per channel (random 0..149 + channel) div 2, drawn in the
// order red, green, blue. Without a source the program's random generator draws.
TRgbColor GF_RandomMixColor(const TRgbColor& Color, const RandomSource& Random = {});

// The machine identifier (MachineIdentity); empty, with a forced log line, on failure.
QString GF_GetMachineGuid();

// No Windows 7 here: always false.
bool GF_IsWindows7();

// The management console may connect: the user database's value "ACC" is empty, or decrypted
// with the machine key it equals "1SI" without regard to case.
bool GF_IsConsoleConnectionAllowed();
// The same read through a given connection (a thread's own); null: the program's user database.
bool GF_IsConsoleConnectionAllowed(TDBUser* Database);

// An unattended access password is stored (server hooks).
bool GF_IsHostPasswordSet();

// Shows the custom-password dialog (user-interface hooks); the chosen password trimmed, empty
// when cancelled. A failure of the dialog is let through to the caller.
QString GF_RequestClientCustomPassword();

// Asks the pipe-bridge program to open the URL in the interactive user's session (GF_OpenURL).
bool GF_OpenURLByPipeApp(const QString& URL);

// The session's X display (":" + GV_SessionID - 1) accepts a connection and tells which window
// has the input; false without a display and on any error (logged). Any thread.
bool GF_IsGuiActive();
