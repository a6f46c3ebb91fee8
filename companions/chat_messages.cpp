#include "companions/chat_messages.h"

#include "companions/companion_message_sender.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"

namespace {

CompanionMessage ToChat(const char* sender) { return {.target = TCT_Chat, .sender = sender, .logForm = BuildLogForm::Ex}; }

}  // namespace

bool GF_CreateNewChatRoom(const QString& peer, bool HostFlag) {
    return SendCompanionMessage(ToChat("GF_CreateNewChatRoom"), [&] {
        PipeJson::Object object = PipeJson::command(QStringLiteral("OPENCHATROOM"));
        PipeJson::setText(object, "peer", peer);
        PipeJson::setText(object, "Ctype", HostFlag ? QStringLiteral("H") : QStringLiteral("C"));
        return object;
    });
}

bool GF_CloseChatRoom(const QString& peer) {
    GF_WriteLog(QStringLiteral("[GF_CloseChatRoom] "), false);
    return SendCompanionOneKey(ToChat("GF_CloseChatRoom"), QStringLiteral("CLOSECHATROOM"), "peer", peer);
}

bool GF_CHangeLanguageChat(const QString& language) {
    if (GV_PID_Chat.load() == 0)
        return false;
    return SendCompanionOneKey(ToChat("GF_CHangeLanguageChat"), QStringLiteral("CHANGELANG"), "language", language);
}

bool GF_OpenChat(const QString& idclient) {
    return SendCompanionOneKey(ToChat("GF_OpenChat"), QStringLiteral("VIEWCHATROOM"), "idclient", idclient);
}
