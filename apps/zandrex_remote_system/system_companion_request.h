#pragma once
// What the program asks of its system-rights companion, read from the companion's arguments:
//   +Caller=RPA +ProgramName="<path>" +Session=<id> +UIA=<0|1> [+PidToKill=<pid>] [+DebugMode=<0|1>]
//   +Parameters:'<arguments>'
// The program writes it as one text that the elevation prompt splits at blanks; the parameter
// list, between single quotes, is taken back whole from the pieces.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

struct SystemCompanionRequest {
    QString ProgramName;  // absolute path of the program to start
    uint32_t Session = 0;  // X display number + 1; 0: no display
    bool UIA = false;
    std::optional<uint32_t> PidToKill;
    bool DebugMode = false;
    QStringList Parameters;
};

// The request, or nothing with WhyNot saying what was wrong: a missing, repeated or unknown item,
// a caller other than "RPA", a relative program path, a value that is not a number (or not 0/1),
// a parameter list not enclosed in single quotes. A malformed request starts nothing.
std::optional<SystemCompanionRequest> ParseSystemCompanionRequest(const QStringList& Arguments, QString& WhyNot);
