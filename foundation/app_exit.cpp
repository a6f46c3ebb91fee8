#include "foundation/app_exit.h"

#include "foundation/program_log.h"

#include <cstdio>
#include <unistd.h>

void AppExit(int Code) {
    GF_DrainLogs();
    std::fflush(nullptr);
    _exit(Code);
}
