#pragma once
// A peer's chat message (a controller's on the host, the host's in the desktop viewer), rebuilt for
// the chat program: only the keys the chat program
// reads, in the order it expects, each only when the controller sent it. Pure; any thread.

#include <QString>

// {"command":"RECEIVECHATMSG","msgtopeer":{...}} as one line (forward slashes unescaped); empty
// when `Msg` is not a JSON object (logged) or the object could not be written (logged).
QString ChatMessageForChatProgram(const QString& Msg);
