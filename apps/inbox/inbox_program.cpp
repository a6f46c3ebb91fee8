#include "apps/inbox/inbox_program.h"

#include "apps/companion/companion_language.h"
#include "apps/companion/companion_main.h"
#include "platform/pipe_types.h"

namespace {

// An invitation list is read up to the pipes' own cap on a line.
constexpr std::size_t kMaxLineBytes = kPipeMaxLineBytes;

}  // namespace

InboxProgram::InboxProgram(const CompanionCommandLine& commandLine, InboxProgramParts parts) : FParts(std::move(parts)) {
    FParts.ended = EndedOrQuit(std::move(FParts.ended));
    LoadCompanionLanguage(commandLine.value(QStringLiteral("language")));
    FLink = std::make_unique<MainPipeLink>(
        QStringLiteral("[InboxViewer]"),
        MainPipeLinkEvents{.line = [this](const QString& line) { received(line); }, .closed = [this] { FParts.ended(); }},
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
    if (!FLink->open(mainPid, {InboxWords::WhoIAm(), InboxWords::GiveMeInvites()}))
        return false;
    FWindow->show();
    return true;
}

void InboxProgram::received(const QString& line) {
    const std::optional<InboxWords::Message> message = InboxWords::Read(line);
    if (!message) {
        FLink->ignored(line);
        return;
    }
    std::visit(Overloaded{[this](const InboxWords::InviteList& list) { FWindow->showInvites(list.invites); },
                          [this](const InboxWords::ChangeLanguage& language) {
                              LoadCompanionLanguage(language.language);
                              FWindow->retranslate();
                          }},
               *message);
}
