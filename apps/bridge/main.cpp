// The pipe bridge: started by the main program from its folder "ZandrexRemoteBridge" with "-pid="
// the main program's process id; it registers on that program's pipe as "CLIPIPE".

#include "apps/bridge/bridge_program.h"
#include "apps/companion/companion_main.h"

int main(int argc, char** argv) { return RunCompanionProgram<BridgeProgram>(argc, argv); }
