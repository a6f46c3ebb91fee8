#pragma once
// The two databases of the start-up: the machine-wide one in GV_ProgramDataFolder and the session
// user's in GV_UserFolder, and the settings the program mirrors from the user's.

// Opens GV_SystemDB (again; in GV_UserFolder + "machine/" for an instance that may not write
// GV_ProgramDataFolder, whose database and pass phrase are the machine folder owner's alone) and,
// unless it is already open on GV_UserFolder, GV_UserDB, whose
// schema upgrades it runs (ApplyUserDatabaseUpgrades) before loading the settings. GV_DebugMode
// is switched on by the system database's "DebugMode" "1". True when both are connected; false
// (logged) when a folder is unknown, a database cannot be connected, or anything throws. Main
// thread.
bool GF_ConnectToDatabases();

// Copies CompanyNameOrganization and ComputerDescr, and the flags NotAllowAddAddressBook,
// AllowOnlyViewing, AllowChangeResolution, PreventSystemSleep, BlockScreenOnEndSession and
// BetaChannel (true exactly when stored as "1"), from GV_UserDB into the variables of the same
// name. Nothing without a user database. Main thread.
void GF_LoadDBSettings();
