// The chat: started by the main program from its folder "ZandrexChat" with "-pid=" the main
// program's process id and "-id=" its identifier; it registers on that program's pipe as "CLICHAT".

#include "apps/chat/chat_program.h"
#include "apps/companion/companion_main.h"

int main(int argc, char** argv) { return RunCompanionProgram<ChatProgram>(argc, argv); }
