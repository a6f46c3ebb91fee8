#pragma once
// Copies the stored settings that the rest of the program reads into program-wide variables
// (LoadCustomProgramSettings) and hands them on: the change-resolution permission and the debug
// flag to the session components, the debug and clipboard flags to the companion programs. Runs
// when the window is created and after every save. An exception ends the remaining steps and is
// logged; the program goes on.
//
// Threads: main thread.

class TDBUser;
class TZRTCDesktopControl;
class TZRTCFileTransfer;

struct ProgramSettingsTargets {
    TZRTCDesktopControl* desktopControl = nullptr;
    TZRTCFileTransfer* fileTransfer = nullptr;
};

void LoadCustomProgramSettings(const ProgramSettingsTargets& Targets);

// The recording flag and folder from `user` into the program-wide values: an operator's only, so
// without one logged in the flag is off and the folder empty.
void LoadRecordingSettings(TDBUser& user);
