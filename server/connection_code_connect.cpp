#include "server/connection_code_connect.h"

#include "foundation/language_lookup.h"
#include "foundation/outside_json_reader.h"
#include "foundation/program_log.h"
#include "server/connection_codes.h"
#include "server/outgoing_connection_window.h"

#include <exception>

namespace {

const QString kInvite = QStringLiteral("INVITE");

struct CodeConnection {
    QString where;  // the log prefix, with its trailing blank
    CodeCoding coding = CodeCoding::XorHex;
    QString sender{};
    InviteOptions options{};
};

// The host identifier and the password of a valid code, or nothing with the reason logged (and
// shown, when it expired).
std::optional<CodePlaintext> ReadForConnection(IOutgoingConnectionWindow& window, const CodeConnection& how,
                                               const QString& code) {
    const CodeReading reading = ReadCode(code, how.coding);
    switch (reading.state) {
    case CodeState::Empty:
        GF_WriteLog(how.where + QStringLiteral("invalid id "), false);
        return std::nullopt;
    case CodeState::Unreadable:
        GF_WriteLog(how.where + QStringLiteral("error not a code of ") + QString::number(code.size()) +
                        QStringLiteral(" characters"),
                    true);
        return std::nullopt;
    case CodeState::Expired:
        GF_WriteLog(how.where + QStringLiteral("String validity expired ") + CodeExpiryForLog(reading.expiryUtc), false);
        window.SetHomeErrorLabel(LF_TradStr(QStringLiteral("String validity expired")));
        return std::nullopt;
    case CodeState::InvalidId:
        GF_WriteLog(how.where + QStringLiteral("invalid id ") + OutsideTextForLog(reading.plain.id, 40), false);
        return std::nullopt;
    case CodeState::Valid:
        break;
    }
    return reading.plain;
}

void ConnectWithCode(OutgoingConnection& connection, const CodeConnection& how, const QString& code,
                     const QString& hashed_password) {
    try {
        const QString text = code.isEmpty() ? connection.Window().HomeIdText().trimmed() : code;
        const std::optional<CodePlaintext> plain = ReadForConnection(connection.Window(), how, text);
        if (plain)
            connection.ConnectToHost(plain->id, plain->secret, hashed_password, how.sender, how.options);
    } catch (const std::exception& error) {
        GF_WriteLog(how.where + QStringLiteral("error ") + QString::fromUtf8(error.what()), true);
    } catch (...) {
        GF_WriteLog(how.where + QStringLiteral("error unknown"), true);
    }
}

}  // namespace

void ConnectionWithConnectCODE(OutgoingConnection& connection, const QString& code, const QString& hashed_password,
                               const QString& prov) {
    ConnectWithCode(connection,
                    {.where = QStringLiteral("[TPrimaryForm.ConnetctionWithConnectCODE] "),
                     .coding = prov == kInvite ? CodeCoding::Encrypted : CodeCoding::XorHex},
                    code, hashed_password);
}

void ConnectionWithInviteCODE(OutgoingConnection& connection, const QString& code, const QString& hashed_password,
                              const InviteOptions& options) {
    ConnectWithCode(connection,
                    {.where = QStringLiteral("[TPrimaryForm.ConnetctionWithConnectCODE2] "),
                     .coding = CodeCoding::Encrypted,
                     .sender = kInvite,
                     .options = options},
                    code, hashed_password);
}
