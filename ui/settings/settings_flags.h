#pragma once
// The main window's change-tracking fields of the settings pages. Main thread.

struct SettingsChangeFlags {
    bool _modified = false;            // an unsaved change exists
    bool _SouldSendModify = false;     // the save must announce the changed values to the service
    bool _ShouldChangeServer = false;  // the save must rebuild the signalling link
    bool _donotcheckagain = false;     // the user agreed to leave with unsaved changes

    // Only the three a load clears; the answer to the leaving question outlives it.
    void clearChanges() { _modified = _SouldSendModify = _ShouldChangeServer = false; }
};
