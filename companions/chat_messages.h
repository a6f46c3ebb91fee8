#pragma once
// Messages to the chat program (TCT_Chat): its rooms and its language. Each returns what the pipe
// server answered (false: the chat is not registered, or the message was not built). Any thread.

#include <QString>

// OPENCHATROOM: "peer", "Ctype" "H" for a room with a host this program controls, "C" for a room
// with a controller of this host.
bool GF_CreateNewChatRoom(const QString& peer, bool HostFlag);
// CLOSECHATROOM: "peer".
bool GF_CloseChatRoom(const QString& peer);
// CHANGELANG: "language"; sent only when the chat was started (GV_PID_Chat is not 0).
bool GF_CHangeLanguageChat(const QString& language);
// VIEWCHATROOM: "idclient".
bool GF_OpenChat(const QString& idclient);
