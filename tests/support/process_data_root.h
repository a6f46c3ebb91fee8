#pragma once
// One data root for the whole test program: a temporary folder made once, named to the program
// through ZANDREX_DATA_ROOT and the data roots, with this process as the program's own PID.

#include "foundation/global_vars.h"
#include "platform/data_roots.h"

#include <QTemporaryDir>
#include <unistd.h>

// `root` overrides the temporary folder (a program started by another test shares that test's).
inline QString UseProcessDataRoot(const QString& root = QString()) {
    static QTemporaryDir made;
    const QString chosen = root.isEmpty() ? made.path() : root;
    qputenv("ZANDREX_DATA_ROOT", chosen.toLocal8Bit());
    DataRoots::setDataRoot(chosen);
    GV_PID = int32_t(::getpid());
    return chosen;
}
