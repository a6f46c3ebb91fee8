#pragma once
// Every test program's entry point calls this first: a crash prints the stacks of all the
// program's threads into the test's output, then ends the program by the same signal.
void PrintStacksOfCrashes();
