#pragma once
// What the exception being handled was, for the "[Class.Function] EX " + message line that every
// catch (...) of the program writes before it carries on.

#include <QString>
#include <functional>

// The message of the exception being handled: a std::exception's what(), followed by the
// messages of the exceptions nested in it (std::throw_with_nested), each after ": ";
// "unknown exception" for a type that is no std::exception; "no exception" outside a handler.
QString CurrentExceptionText();

// Writes "[Where] EX " + CurrentExceptionText() to the program log; Where names the operation as
// "Class.Function". Call only inside a catch block. Any thread.
void LogCaughtException(const QString& Where, bool Forced = true);

// As LogCaughtException, but each kind of failure (the place and the message together) is
// written once in the life of the process: for catches on a path run per frame or per packet,
// where a peer that keeps failing would otherwise write a line per packet. After a few hundred
// kinds the rest go unwritten, with one line saying so, so that a peer varying its failures
// cannot grow the list without end. Any thread.
void LogCaughtExceptionOnce(const QString& Where);

// As LogCaughtExceptionOnce (one memory of the kinds written for both), but the line goes to Log,
// a component's own log, instead of the program log. A Log that throws is reported on standard
// error, the one place left. Any thread.
void LogCaughtExceptionOnce(const QString& Where, const std::function<void(const QString& Line)>& Log);
