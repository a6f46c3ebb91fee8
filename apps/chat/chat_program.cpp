#include "apps/chat/chat_program.h"

#include "apps/companion/companion_language.h"
#include "apps/companion/companion_main.h"
#include "foundation/program_log.h"

#include <QDateTime>

namespace {

// A chat line holds one message of at most its text limit, in UTF-8, with the room around it.
constexpr std::size_t kMaxLineBytes = std::size_t(ChatWords::kMaxTextUnits) * 3 + 65536;

}  // namespace

ChatProgram::ChatProgram(const CompanionCommandLine& commandLine, ChatProgramParts parts)
    : FParts(std::move(parts)), FRooms(commandLine.value(QStringLiteral("id"))) {
    FParts.ended = EndedOrQuit(std::move(FParts.ended));
    LoadCompanionLanguage(commandLine.value(QStringLiteral("language")));
    FLink = std::make_unique<MainPipeLink>(
        QStringLiteral("[Chat]"),
        MainPipeLinkEvents{.line = [this](const QString& line) { received(line); }, .closed = [this] { FParts.ended(); }},
        kMaxLineBytes);
    FWindow = std::make_unique<ChatWindow>(
        FRooms, ChatWindowActions{.send = [this](const QString& peer, const QString& text) { send(peer, text); },
                                  .seen = [this](const QString& peer) { seen(peer); }});
}

ChatProgram::~ChatProgram() {
    FWindow.reset();
    FLink.reset();
}

bool ChatProgram::start(qint64 mainPid) { return FLink->open(mainPid, {ChatWords::WhoIAm()}); }

void ChatProgram::received(const QString& line) {
    if (const std::optional<ChatWords::Message> message = ChatWords::Read(line))
        apply(*message);
    else
        FLink->ignored(line);
}

void ChatProgram::apply(const ChatWords::Message& message) {
    using namespace ChatWords;
    std::visit(Overloaded{
                   [this](const OpenRoom& open) {
                       if (!FRooms.open(open.peer, open.kind))
                           GF_WriteLog(QStringLiteral("[Chat] too many rooms, not opened: ") + open.peer, true);
                       FWindow->sync();
                   },
                   [this](const CloseRoom& close) {
                       FRooms.close(close.peer);
                       FWindow->sync();
                       if (FRooms.all().empty())
                           FWindow->hide();
                   },
                   [this](const ViewRoom& view) {
                       if (FRooms.room(view.peer))
                           FWindow->showRoom(view.peer, true);
                   },
                   [this](const ChangeLanguage& language) {
                       LoadCompanionLanguage(language.language);
                       FWindow->retranslate();
                   },
                   [this](const Received& received) {
                       const QString peer = received.message.sender;
                       if (!FRooms.received(received.message, FWindow->inView(peer)))
                           return;
                       FWindow->sync();
                       FWindow->lineAdded(peer);
                       // A message from a peer brings its room up, so that it is read.
                       if (!FWindow->isVisible())
                           FWindow->showRoom(peer, false);
                   },
               },
               message);
}

void ChatProgram::send(const QString& peer, const QString& text) {
    const std::optional<QString> line =
        FRooms.compose(peer, text, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!line)
        return;
    FWindow->lineAdded(peer);
    FLink->send(*line);
}

void ChatProgram::seen(const QString& peer) {
    FRooms.markSeen(peer);
    FWindow->sync();
}
