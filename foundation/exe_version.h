#pragma once
// Versions of executables, read from the version block every binary of ours carries
// (platform/version_block.h). An empty file name means the program's own executable. The version
// integer is the one peers and companion programs compare, so its encoding is exact.

#include "foundation/custom_types.h"
#include "platform/version_block.h"

#include <QString>
#include <cstdint>

// The decimal text of major, minor in at least two digits, release in at least two and build in
// at least three, joined and read back as a 32-bit signed integer; a part wider than its field
// keeps all its digits, and a text above 2147483647 gives 0. 4.3.1.2 gives 40301002.
int32_t VersionNumberFromParts(uint32_t Major, uint32_t Minor, uint32_t Release, uint32_t Build);
// The short form: the decimal texts of the file version's major number, the product version's
// minor number and the product version's low half masked with 16 (a mask, not a shift: always
// "0" or "16") joined and read back as a 32-bit signed integer, 0 when it does not fit.
// Version 4.7.4.5 gives 470.
int32_t ShortVersionNumber(const VersionBlock& Block);
// The twelve strings and FileVersionInt of a block.
CT_ExeDetails ExeDetailsFromBlock(const VersionBlock& Block);

// Major, minor and release of the file version joined by "."; empty when unreadable.
QString PF_GetVersionString(const QString& FileName);
// The file version's build number in decimal; empty when unreadable.
QString PF_GetBuildNumber(const QString& FileName);
// Major, Minor, Release and Build of the file version; all 0 when unreadable.
CT_ProgramVersionInfo PF_GetProgramVersionInfo(const QString& FileName);
// VersionNumberFromParts of the file version; 0 when unreadable.
int32_t PF_GetVersionNumber(const QString& FileName);
// ShortVersionNumber of the file; 0 when unreadable.
int32_t PF_GetExeVersionInt(const QString& FileName);
// The twelve version strings and FileVersionInt; an empty record for a file without a block.
CT_ExeDetails PF_GetExeDetails(const QString& FileName);
// OriginalFileName of the executable the process runs; empty when unreadable.
QString PF_GetEXEOriginalFileName(uint32_t ProcessId);
