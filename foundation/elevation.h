#pragma once
// Restarting the program with higher rights through its system-rights companion
// "ZandrexRemoteSystem": the companion runs elevated, ends the old copy when asked and starts the
// program again in the session as the system account.

#include "platform/elevation_broker.h"

#include <QString>
#include <QStringList>
#include <cstdint>

inline constexpr char kRemoteSystemResourceName[] = "ZandrexRemoteSystem";
inline constexpr char kRemoteSystemExeName[] = "ZandrexRemoteSystem.exe";

// What the companion's parameter string is made of (ElevationParametersFromGlobals fills it).
struct ElevationParameterFacts {
    QString AppFileName;
    uint32_t SessionID = 0;
    bool PrivateMode = false;
    QString PidToKill;
    bool DebugMode = false;
    QStringList Arguments;  // the own command line's arguments, the program path left out
};
ElevationParameterFacts ElevationParametersFromGlobals();

// The companion's parameters: +Caller=RPA +ProgramName="<path>" +Session=<id> +UIA=<0|1>
// [+PidToKill=<pid>] [+DebugMode=1] +Parameters:'-SYSNAE[ -DEBUGMODE] <forwarded>...', each
// forwarded argument wrapping the list so far in blanks (two forwarded arguments: two blanks
// before the quote), as the companion and older copies read it.
QString GF_ElevationParameters(const ElevationParameterFacts& Facts);

// False for "-DEBUGMODE", "-CUIA", "-TOKILL", "-SYSNAE" and "-TOELEVATE" (any case): the
// companion's list adds what it needs itself. "-TOKILL=123" is forwarded.
bool GF_IsParamToForward(const QString& Argument);

// The companion to run elevated, from a file nobody but root and this user can change: the one
// installed beside the program when that is such a file, else the program's resource written to
// an owner-only folder and read back equal to the resource. Empty (logged, forced) when neither
// can be had. Main thread.
QString GF_ExtractRemoteSystemExe();
// The owner-only folder GF_ExtractRemoteSystemExe writes the companion into.
QString RemoteSystemExtractionFolder();

// Ends the running companions and starts the companion elevated with the parameters above.
// True when the elevated start was launched; else Error holds the system code (1223: the user
// refused the prompt) and the failure is logged, forced. The program's executable keeps its
// rights. Main thread; blocks while the prompt is open.
bool GF_EelevateApplication(uint32_t& Error);
bool GF_EelevateApplication(IElevationBroker& Broker, uint32_t& Error);

// Ends the running companions and deletes the companion where GF_ExtractRemoteSystemExe wrote it.
void GF_RemoveRemoteSystemExs();

// Deletes the file; a read-only file refused for access is made writable and deleted again.
// The result of the last deletion. Any thread.
bool GF_DeleteFileForced(const QString& Path);
