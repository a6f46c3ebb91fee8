// The main program: the main block runs the start-up, decides whether this process becomes the
// running instance, and ends the process itself.

#include "ui/main_block.h"

int main(int argc, char* argv[]) { GF_RunMainBlock(argc, argv); }
