#include "companions/companion_message_sender.h"

#include "foundation/program_log.h"

#include <atomic>

namespace {

std::atomic<TPipeServer*> ReplacedPipe{nullptr};

QString FormText(BuildLogForm form) {
    switch (form) {
    case BuildLogForm::Ex:
        return QStringLiteral("] EX ");
    case BuildLogForm::ExColon:
        return QStringLiteral("] EX: ");
    case BuildLogForm::ExLower:
        return QStringLiteral("] ex ");
    }
    return QStringLiteral("] EX ");
}

void LogBuildFailure(const CompanionMessage& message, const QString& reason) {
    GF_WriteLog(QLatin1Char('[') + QLatin1String(message.sender) + FormText(message.logForm) + reason, true);
}

}  // namespace

QString BuildCompanionMessage(const CompanionMessage& message, const CompanionMessageBuilder& build) {
    try {
        const QString line = PipeJson::write(build());
        if (line.isEmpty())
            LogBuildFailure(message, QStringLiteral("message not built"));
        return line;
    } catch (const std::exception& e) {
        LogBuildFailure(message, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        LogBuildFailure(message, QStringLiteral("unknown exception"));
    }
    return {};
}

bool SendCompanionMessage(const CompanionMessage& message, const CompanionMessageBuilder& build) {
    const QString line = BuildCompanionMessage(message, build);
    if (line.isEmpty())
        return false;
    TPipeServer* server = CompanionMessagePipe();
    return server && server->SendMSgToClient(message.target, line);
}

bool SendCompanionCommand(const CompanionMessage& message, const QString& verb) {
    return SendCompanionMessage(message, [&] { return PipeJson::command(verb); });
}

bool SendCompanionOneKey(const CompanionMessage& message, const QString& verb, std::string_view key, const QString& value) {
    return SendCompanionMessage(message, [&] {
        PipeJson::Object object = PipeJson::command(verb);
        PipeJson::setText(object, key, value);
        return object;
    });
}

TPipeServer* CompanionMessagePipe() {
    if (TPipeServer* replaced = ReplacedPipe.load())
        return replaced;
    return GV_PipeServer();
}

void SetCompanionMessagePipe(TPipeServer* server) { ReplacedPipe = server; }
