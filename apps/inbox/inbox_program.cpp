#include "apps/inbox/inbox_program.h"

#include "apps/companion/companion_main.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "platform/pipe_types.h"

#include <QCoreApplication>

using namespace std::chrono_literals;

namespace {

// An invitation list is read up to the pipes' own cap on a line.
constexpr std::size_t kMaxLineBytes = kPipeMaxLineBytes;
constexpr auto kConnectWait = 10s;

}  // namespace

InboxProgram::InboxProgram(const CompanionCommandLine& commandLine, InboxProgramParts parts) : FParts(std::move(parts)) {
    if (!FParts.ended)
        FParts.ended = [] { QCoreApplication::quit(); };
    GV_DebugMode = commandLine.value(QStringLiteral("debug")) == QLatin1String("1");
    FLink = std::make_unique<MainPipeLink>(
        MainPipeLinkEvents{.line = [this](const QString& line) { received(line); },
                           .closed =
                               [this] {
                                   GF_WriteLog(QStringLiteral("[InboxViewer] the main program's pipe closed"), false);
                                   FParts.ended();
                               }},
        kMaxLineBytes);
    FWindow = std::make_unique<InboxWindow>(InboxWindowActions{
        .connect =
            [this](const InboxWords::Invite& invite) {
                FLink->send(InboxWords::ConnectWithInvite(invite));
                FWindow->dropInvite(invite.id);
            },
        .remove =
            [this](const InboxWords::Invite& invite) {
                FLink->send(InboxWords::DeleteInvite(invite.id));
                FWindow->dropInvite(invite.id);
            },
        .removeAll =
            [this] {
                FLink->send(InboxWords::DeleteAllInvites());
                FWindow->showInvites({});
            }});
}

InboxProgram::~InboxProgram() {
    FWindow.reset();
    FLink.reset();
}

bool InboxProgram::start(qint64 mainPid) {
    if (!FLink->connect(mainPid, kConnectWait))
        return false;
    FLink->send(InboxWords::WhoIAm());
    FLink->send(InboxWords::GiveMeInvites());
    FWindow->show();
    return true;
}

void InboxProgram::received(const QString& line) {
    const std::optional<InboxWords::Message> message = InboxWords::Read(line);
    if (!message) {
        GF_WriteLog(QStringLiteral("[InboxViewer] ignored: ") + line.left(200), false);
        return;
    }
    std::visit(Overloaded{[this](const InboxWords::InviteList& list) { FWindow->showInvites(list.invites); },
                          [this](const InboxWords::ChangeLanguage&) { FWindow->retranslate(); }},
               *message);
}
