#pragma once
// Which processes belong to this installation of the program, and ending one of them. Two
// installations can run side by side on one machine (each with its own data root, or its own
// program folder), so a process is this installation's only when it runs the same executable
// file with the same data root: never a process found by its name alone.

#include <QString>
#include <cstdint>

struct Installation {
    QString programPath;  // the program the service starts, beside the service
    QString dataRoot;     // ZANDREX_DATA_ROOT of the service; empty: the system locations
};

// The installation the service at ServiceFolder serves: the program beside it, named by
// "rebrname.ini" of the machine data folder in a rebranded installation, else "ZandrexRemote";
// the data root in force.
Installation ThisInstallation(const QString& ServiceFolder);

// The process runs this installation's program (same file) with the same data root.
bool RunsInstallationProgram(uint32_t ProcessId, const Installation& Where);

// A requester may end a process of the installation it owns; root may end any of them. WhyNot
// says why not.
bool MayEndForRequester(uint32_t ProcessId, uint32_t RequesterUid, const Installation& Where, QString& WhyNot);

// SIGTERM, then SIGKILL when it still runs after a grace time; true once it is gone (or a zombie
// its parent has yet to collect).
bool EndProcess(uint32_t ProcessId);
