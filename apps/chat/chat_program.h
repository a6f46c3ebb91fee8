#pragma once
// The chat ("CLICHAT"): registers on the main program's pipe and keeps one room per peer as the
// main program opens and closes them; the user's messages leave as SENDCHATMSG, the peers' arrive
// as RECEIVECHATMSG. It ends when the main program's pipe closes. Main thread only.

#include "apps/chat/chat_rooms.h"
#include "apps/chat/chat_window.h"
#include "apps/companion/companion_command_line.h"
#include "apps/companion/main_pipe_link.h"

#include <functional>
#include <memory>

struct ChatProgramParts {
    // The pipe ended: the program ends (QCoreApplication::quit by default).
    std::function<void()> ended{};
};

class ChatProgram {
public:
    ChatProgram(const CompanionCommandLine& commandLine, ChatProgramParts parts = {});
    ~ChatProgram();

    bool start(qint64 mainPid);

    ChatWindow& window() { return *FWindow; }
    const ChatRooms& rooms() const { return FRooms; }

private:
    void received(const QString& line);
    void apply(const ChatWords::Message& message);
    void send(const QString& peer, const QString& text);
    void seen(const QString& peer);

    ChatProgramParts FParts;
    ChatRooms FRooms;
    std::unique_ptr<MainPipeLink> FLink;
    std::unique_ptr<ChatWindow> FWindow;
};
