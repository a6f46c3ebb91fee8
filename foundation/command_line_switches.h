#pragma once
// The program's command line and the switches read from it. The command line is kept in the
// Windows form the starters write (the program's full path in double quotes, then the
// arguments), and switches are found in it as the program always found them: a switch is any
// occurrence of its text, in any letter case, anywhere in the whole line, program path included.

#include <QString>
#include <QStringList>

// Keeps the whole command line built from the program's full path and its arguments (argv
// without argument 0), and the path as GV_AppFileName. Called once, first thing in main.
void GF_SetCommandLine(const QString& AppFileName, const QStringList& Arguments);
// The whole command line kept by GF_SetCommandLine. Any thread.
QString GF_CommandLine();

// Whether Switch occurs anywhere in the whole command line, compared upper-cased.
bool GF_IsCmdLineSwitch(const QString& Switch);
// The value of an option written as the switch character, Name, the separator and the value:
// the command line is split at every switch character, each part at every separator; the first
// part whose first field is Name (upper-cased both when IgnoreCase) gives its second field, every
// quote character removed and trimmed. Default when no part matches or the match has no value.
// A value thus ends at the next switch character or separator.
QString GF_GetCmdLineValue(const QString& Name, const QString& Default, bool IgnoreCase, QChar SwitchChar,
                           QChar Separator, QChar Quote);
// The same on a given command line.
QString GF_GetCmdLineValueOf(const QString& CommandLine, const QString& Name, const QString& Default,
                             bool IgnoreCase, QChar SwitchChar, QChar Separator, QChar Quote);

// Fills the command-line flags and values of global_vars.h from the kept command line.
void GF_ReadCommandLineSwitches();
