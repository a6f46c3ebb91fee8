// The file-transfer viewer: started by the main program from its folder "ZandrexRemoteViewer"
// with "-pid=" the main program's process id; it registers on that program's pipe as "CLIREW".

#include "apps/companion/companion_main.h"
#include "apps/fileviewer/file_viewer_program.h"

int main(int argc, char** argv) { return RunCompanionProgram<FileViewerProgram>(argc, argv); }
