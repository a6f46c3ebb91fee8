#pragma once
// The calls that led to where it is called, one frame per entry joined by " <- ", innermost
// first, for the "StackTrace" lines of a caught exception: C++ keeps no trace of where an
// exception was thrown, so the catching place's own trace is what a reader of the log gets.
// Frames show the module and offset, with the function's name where the symbol is exported.
//
// Threads: any.

#include <QString>

QString CurrentStackTrace();
