#include "companions/companion_message_hooks.h"

#include "companions/chat_forwarding.h"
#include "companions/companion_enquiries.h"
#include "companions/pipe_server.h"

void InstallCompanionMessageHooks(TPipeServer& server) {
    server.changeHooks([](PipeServerHooks& hooks) {
        hooks.SendChatMSGByDeskViewer = GF_SendChatMSGByDeskViewer;
        hooks.SendChatMSGToPeer = GF_SendChatMSGToPeer;
        hooks.GetMouseTrap = GF_GetMouseTrap;
    });
}
