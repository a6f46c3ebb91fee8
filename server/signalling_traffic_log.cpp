#include "server/signalling_traffic_log.h"

#include "foundation/outside_json_reader.h"
#include "foundation/program_log.h"
#include "platform/clock.h"
#include "platform/loggable_text.h"
#include "platform/owned_file.h"
#include "server/server_frame_reader.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unistd.h>

namespace {

using nlohmann::ordered_json;

// Whoever holds these logs in as this computer or its operator, passes the service's password
// check, connects with an invitation, or uses the relay: the access password and its digest
// ("control") of the login frames, the operator's password and tokens, an address book's target
// password, the code of an invitation (it carries the password or its digest), the relay servers'
// and the operator session's credentials in the login answer.
constexpr std::array<std::string_view, 9> kSecretKeys = {"password_remote", "control",      "operator_pwd",
                                                         "password_target", "token",        "token_user",
                                                         "access_token",    "password",     "code"};
// In the relay-server list the user name is half of the credential.
constexpr std::string_view kRelayServers = "iceservers";
constexpr std::string_view kRelayUser = "username";
// A peer message carries its own object as JSON text in this member.
constexpr std::string_view kPeerPayload = "payload";
constexpr char kMask[] = "***";

bool IsSecret(std::string_view key, bool inRelayServer) {
    return (inRelayServer && key == kRelayUser) || std::find(kSecretKeys.begin(), kSecretKeys.end(), key) != kSecretKeys.end();
}

bool Mask(ordered_json& value, bool inRelayServer);

// The payload text masked as a frame of its own; left exactly as it was when it holds no secret
// or does not read as JSON.
bool MaskPayloadText(ordered_json& member) {
    OutsideJsonRead payload = ReadOutsideJson(member.get_ref<const std::string&>());
    if (!payload.value || !Mask(*payload.value, false))
        return false;
    member = payload.value->dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    return true;
}

// True when something was masked.
bool Mask(ordered_json& value, bool inRelayServer) {
    bool masked = false;
    if (value.is_array()) {
        for (ordered_json& element : value)
            masked = Mask(element, inRelayServer) || masked;
        return masked;
    }
    if (!value.is_object())
        return false;
    for (auto& [key, member] : value.items()) {
        if (member.is_string() && IsSecret(key, inRelayServer)) {
            if (!member.get_ref<const std::string&>().empty()) {
                member = kMask;
                masked = true;
            }
            continue;
        }
        if (member.is_string() && key == kPeerPayload) {
            masked = MaskPayloadText(member) || masked;
            continue;
        }
        masked = Mask(member, key == kRelayServers) || masked;
    }
    return masked;
}

}  // namespace

QString MaskedSignallingText(const QString& text) {
    std::optional<ServerFrame> frame = ReadServerFrame(text);
    if (frame) {
        Mask(frame->object, false);
        return QString::fromStdString(frame->object.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
    }
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'{') || trimmed.startsWith(u'['))
        return QStringLiteral("(a frame that does not read, %1 characters)").arg(text.size());
    return LoggableText(text);
}

QString SignallingTrafficLog::fileName(const QString& logFolder, const QDate& day) {
    return logFolder + day.toString(QStringLiteral("dd_MM_yyyy")) + QStringLiteral("WebSocket.txt");
}

SignallingTrafficLog::SignallingTrafficLog(const QString& path) : FPath(path) {}

void SignallingTrafficLog::write(QStringView what, const QString& text) {
    if (FFailed)
        return;
    if (!FFile.isOpen()) {
        QString whyNot;
        const int descriptor = OpenOwnFileForAppend(FPath, whyNot);
        if (descriptor >= 0 && !FFile.open(descriptor, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
            whyNot = FFile.errorString();
            ::close(descriptor);
        }
        if (!FFile.isOpen()) {
            FFailed = true;
            GF_WriteLog(QStringLiteral("[WebSocketLog] cannot write ") + FPath + QStringLiteral(": ") + whyNot, true);
            return;
        }
    }
    QString line = Clock::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss.zzz ")) + what.toString();
    if (!text.isEmpty()) {
        QString oneLine = MaskedSignallingText(text);
        oneLine.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        line += QLatin1Char(' ') + oneLine;
    }
    line += QLatin1Char('\n');
    FFile.write(line.toUtf8());
    FFile.flush();
}
