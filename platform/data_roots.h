#pragma once
// Where the program keeps its files. One data root (ZANDREX_DATA_ROOT, or setDataRoot from a
// command-line switch) moves every folder, the single-instance lock and the shared-memory names,
// so that two installations can run side by side on one machine.

#include <QString>

namespace DataRoots {
// Empty when no data root was given and the system locations are used.
QString dataRoot();
void setDataRoot(const QString& root);
// Machine-wide data: /var/lib/zandrex-remote, or <root>/machine.
QString machineDataFolder();
// The session user's data: $XDG_DATA_HOME/zandrex-remote (default ~/.local/share/...), or <root>/user.
QString userDataFolder();
// Sockets and locks: $XDG_RUNTIME_DIR/zandrex-remote, /run/zandrex-remote for the service, or <root>/run.
QString runtimeFolder();
// Temporary files of the session user: the system temp folder, or <root>/tmp.
QString tempFolder();
// The session user's desktop folder (XDG, default ~/Desktop), or <root>/desktop.
QString desktopFolder();
// Where programs are installed: /opt, or <root>/opt.
QString programFilesFolder();
// Documents shared by every user of the machine: none on this system (empty), <root>/public
// under a data root.
QString publicDocumentsFolder();
// A short tag that keeps names of shared objects (shared memory, abstract sockets) apart
// between installations; empty without a data root.
QString instanceTag();
}  // namespace DataRoots
