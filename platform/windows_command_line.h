#pragma once
// The Windows command-line model: every starter builds one text from a program and its arguments
// and the start-up reads its switches back from such a text. Splitting follows the rules of
// the Windows shell's argument splitter (CommandLineToArgvW), so a command line written for
// Windows reads the same here.

#include <QString>
#include <QStringList>

// One argument as it must be written so that SplitWindowsArguments gives it back unchanged:
// as it stands when it is not empty and holds no blank, tab or double quote; otherwise in double
// quotes, a double quote written as backslash + quote and the backslashes before a quote (or
// before the closing quote) doubled.
QString QuoteWindowsArgument(const QString& argument);

// The arguments quoted one by one and joined with single blanks.
QString JoinWindowsArguments(const QStringList& arguments);

// The whole command line of a program: the program in double quotes (the program name has no
// escapes, so a program path holding a double quote cannot be written and gives an empty text),
// then a blank and the joined arguments when there are any.
QString BuildWindowsCommandLine(const QString& program, const QStringList& arguments);

// The parameters of a command line (everything after the program name) split into arguments:
// blanks and tabs separate arguments outside double quotes; 2n backslashes before a double quote
// give n backslashes and the quote opens or closes a quoted part, 2n+1 give n backslashes and a
// literal quote; other backslashes are literal; in a run of double quotes every third counted
// one (the quote state counting as the first) is a literal quote and the count restarts, so
// "a""b" gives a"b; an empty pair of quotes gives an empty argument.
QStringList SplitWindowsArguments(const QString& parameters);

// A whole command line: the program name first by its own rule (from an opening double quote up
// to the next one, with no escapes; otherwise up to the first blank or control character; a line beginning with
// a blank has an empty program name), the rest as SplitWindowsArguments. An empty line gives an
// empty list.
QStringList SplitWindowsCommandLine(const QString& commandLine);
