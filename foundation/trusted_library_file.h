#pragma once
// Whether this process may map a library file without running code another user slipped in:
// the file and every folder above it belong to this process's user or to root, and nobody else
// can write them. A folder others may write is accepted only when it is sticky and owned by root
// or this user (there only an entry's owner can rename or delete it, as in /tmp). Every library of
// ours that the program maps (the real-time library, the recorder) is loaded through
// LoadTrustedLibrary.

#include <QString>

// True when the library at Path (symbolic links resolved) is safe to load; otherwise false with
// Reason saying which file or folder failed and why. A missing file is not trusted. Any thread.
bool IsTrustedLibraryFile(const QString& Path, QString& Reason);

// Loads the library at Path (absolute) with the dlopen flags Flags when it is safe to map. The
// file is opened once, without following a link at its last step, and judged on that descriptor
// (fstat): a plain file of root or this process's user that neither group nor others may write.
// Its folders, symbolic links resolved, must pass the folder rule above: then only root or this
// user could put another file under that name after the check, and the loader maps the file the
// descriptor holds (its name is compared with the descriptor once more just before). nullptr
// otherwise, with Reason saying why; a refusal is logged (forced) as
// "[LoadTrustedLibrary] refused " + Path + ": " + Reason, a loader failure gives the loader's
// message as Reason. Any thread.
void* LoadTrustedLibrary(const QString& Path, int Flags, QString& Reason);
