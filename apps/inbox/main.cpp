// The inbox viewer: started by the main program from its folder "ZandrexInboxViewer" with "-pid="
// the main program's process id; it registers on that program's pipe as "INBOX".

#include "apps/companion/companion_main.h"
#include "apps/inbox/inbox_program.h"

int main(int argc, char** argv) { return RunCompanionProgram<InboxProgram>(argc, argv); }
