#pragma once
// Writing a data resource of the program (rcdata_resources.h) to disk before use: native
// libraries, language files, companion programs.

#include <QString>

// Writes resource ResourceName to Folder + FileName (the folder's trailing separator may be left
// out) and reports whether a file exists there afterwards: an older copy that could not be
// replaced counts as success. The new content goes to a temporary file in the same folder that is
// then renamed over the target, so a library another process has mapped, or a program it runs,
// keeps its old content; the copy runs in blocks of 1 MiB. A target held through the advisory
// lock layer (platform/advisory_file_lock.h) by another open keeps its content, and so does a
// target whose folder is not an absolute path (an empty folder included). Programs and
// shared libraries (ELF images, scripts) are written with mode 0755, other files 0644.
// Failures are logged (forced): "[UN_GlobalFunction.GF_ExtractResource] " + resource +
// " Resource EX " + reason when the program carries no such resource, the same with the path and
// " File EX " when the file cannot be written. Any thread.
bool GF_ExtractResource(const QString& ResourceName, const QString& FileName, const QString& Folder);
