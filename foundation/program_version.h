#pragma once
// The program's own version, taken from the project version (CMakeLists.txt), which also fills
// the version block of every binary. Kept above 4.7.4.5 so that two of our peers use the current
// command forms and push transfers.

#include "foundation/custom_types.h"
#include "program_version_numbers.h"

inline CT_ProgramVersionInfo OwnProgramVersion() {
    CT_ProgramVersionInfo version;
    version.Major = kVersionMajor;
    version.Minor = kVersionMinor;
    version.Release = kVersionRelease;
    version.Build = kVersionBuild;
    return version;
}
