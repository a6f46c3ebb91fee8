#pragma once
// The inbox viewer ("INBOX"): started when the user opens the invitation inbox, it registers on
// the main program's pipe, asks for the pending invitations and shows them; connecting with one or
// deleting goes back to the main program. It ends when the main program's pipe closes. Main
// thread only.

#include "apps/companion/companion_command_line.h"
#include "apps/companion/main_pipe_link.h"
#include "apps/inbox/inbox_window.h"

#include <functional>
#include <memory>

struct InboxProgramParts {
    // The pipe ended: the program ends (QCoreApplication::quit by default).
    std::function<void()> ended{};
};

class InboxProgram {
public:
    InboxProgram(const CompanionCommandLine& commandLine, InboxProgramParts parts = {});
    ~InboxProgram();

    // Connects, registers, asks for the invitations and shows the window.
    bool start(qint64 mainPid);

    InboxWindow& window() { return *FWindow; }

private:
    void received(const QString& line);

    InboxProgramParts FParts;
    std::unique_ptr<MainPipeLink> FLink;
    std::unique_ptr<InboxWindow> FWindow;
};
