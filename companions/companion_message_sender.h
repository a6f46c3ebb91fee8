#pragma once
// How every message of the program to a companion program leaves: built as one pipe JSON object
// ("command" first, then the row's keys in order, every value a string) and handed to the pipe
// server, which queues it for the connection that registered the target's type. A build that
// fails is logged (forced) in the sender's own form and nothing is sent. Any thread.

#include "companions/pipe_server.h"
#include "foundation/custom_types.h"
#include "foundation/pipe_json.h"

#include <QString>
#include <functional>
#include <string_view>

// The three ways a sender writes a failed build: "[sender] EX " (chat, wallpaper and address
// senders, the tray balloon), "[sender] EX: " (the other pipe-bridge senders), "[sender] ex " (the
// file-transfer viewer's).
enum class BuildLogForm { Ex, ExColon, ExLower };

struct CompanionMessage {
    CT_ClientType target = TCT_Chat;
    const char* sender = "";  // the sending function, for the log
    BuildLogForm logForm = BuildLogForm::Ex;
};

using CompanionMessageBuilder = std::function<PipeJson::Object()>;

// The line `build` makes; empty, with the forced log line, when building threw or gave nothing.
QString BuildCompanionMessage(const CompanionMessage& message, const CompanionMessageBuilder& build);
// Builds and queues: what SendMSgToClient answered; false when nothing was built or there is no
// pipe server.
bool SendCompanionMessage(const CompanionMessage& message, const CompanionMessageBuilder& build);
// A message of the command alone, and one of the command and one key.
bool SendCompanionCommand(const CompanionMessage& message, const QString& verb);
bool SendCompanionOneKey(const CompanionMessage& message, const QString& verb, std::string_view key, const QString& value);

// The pipe server the messages go through: the process's own (GV_PipeServer) unless another was
// put in its place (a test's server); null when there is none.
TPipeServer* CompanionMessagePipe();
// nullptr gives the process's own back. The caller keeps the server alive while it is in place.
void SetCompanionMessagePipe(TPipeServer* server);
