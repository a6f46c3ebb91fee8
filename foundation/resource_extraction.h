#pragma once
// Writing a data resource of the program (rcdata_resources.h) to disk before use: native
// libraries, language files, companion programs.

#include <QString>

class OpenedFolder;

// Writes resource ResourceName to Folder + FileName (the folder's trailing separator may be left
// out) and reports whether a regular file exists there afterwards: an older copy that could not
// be replaced counts as success. The folder is opened once (opened_folder.h: no link of another
// user on its way) and everything happens inside it: the new content goes to a fresh name
// created there (O_EXCL, never through a link) that is then renamed over the target, so a
// library another process has mapped, or a program it runs, keeps its old content, and a link or
// file planted under either name is never written through; the copy runs in blocks of 1 MiB. A
// root process writing into another user's folder hands the new file to the folder's owner and
// group before it takes its name. A target held through the advisory lock layer
// (platform/advisory_file_lock.h) by an open that does not share deletion keeps its content, and
// so does a target whose folder is not an absolute path (an empty folder included). Programs and
// shared libraries (ELF images, scripts) are written with mode 0755, other files 0644.
// Failures are logged (forced): "[UN_GlobalFunction.GF_ExtractResource] " + resource +
// " Resource EX " + reason when the program carries no such resource, the same with the path and
// " File EX " when the file cannot be written. Any thread.
bool GF_ExtractResource(const QString& ResourceName, const QString& FileName, const QString& Folder);
// The same in a folder the caller holds open; FileName is a single name.
bool GF_ExtractResourceIn(const QString& ResourceName, const QString& FileName, const OpenedFolder& Folder);
// The file Source (opened by its path) copied the same way to FileName in Folder.
bool GF_CopyFileIn(const QString& Source, const QString& FileName, const OpenedFolder& Folder);
