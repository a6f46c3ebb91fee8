// The main program: the main block runs the start-up, decides whether this process becomes the
// running instance, and ends the process itself.

#include "ui/main_block.h"
#ifdef ZR_WEB_POPUP
#include "ui/webpopup/web_pop_browser_install.h"
#endif

int main(int argc, char* argv[]) {
#ifdef ZR_WEB_POPUP
    // The marketing pop-up's browser: chosen here, the one place that knows whether it was built.
    InstallWebPopBrowser();
#endif
    GF_RunMainBlock(argc, argv);
}
