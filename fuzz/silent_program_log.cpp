// The harnesses run without a program log: the parsers' log lines are built (that code is fuzzed
// too) and then dropped, as they are by the program before its log exists.
#include "foundation/program_log.h"

void GF_WriteLog(const QString&, bool) {}
void GF_DrainLogs(std::chrono::milliseconds) {}
