#pragma once
// What the updater does to the program folder: every file of the package folder (but the updater
// and what it keeps for itself) replaces the file of that name in the program folder. The folder
// is copied aside first; when any step fails, the copy is put back, so that the program is either
// wholly the new one or wholly the old one.

#include <QString>
#include <QStringList>

struct ProgramReplacement {
    QString packageFolder{};
    QString programFolder{};
    // Names in the package folder that are not part of the program (the updater, its log, the
    // copy's folder).
    QStringList ownNames{};
};

struct ReplacementOutcome {
    bool replaced = false;
    bool restored = false;  // after a failure: the old files are back
    QString error{};
    QStringList installed{};  // the names replaced or added, in order
};

// Main thread of the updater; logs nothing itself.
ReplacementOutcome ReplaceProgramFiles(const ProgramReplacement& Replacement);
