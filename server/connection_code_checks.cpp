#include "server/connection_code_checks.h"

#include "foundation/date_time_utils.h"
#include "foundation/exception_text.h"
#include "foundation/outside_json_reader.h"
#include "foundation/program_log.h"
#include "server/connection_codes.h"

#include <QRegularExpression>
#include <exception>

namespace {

const QString kCheckWhere = QStringLiteral("[CheckConnectionCODE] ");

bool IsAllHex(const QString& text) {
    static const QRegularExpression allHex(QStringLiteral("\\A[0-9a-fA-F]+\\z"));
    return allHex.match(text).hasMatch();
}

// The identifier of a valid code, or empty with the reason logged.
QString IdOfCode(const QString& Code, CodeCoding coding, TDateTime* Expiry) {
    const CodeReading reading = ReadCode(Code, coding);
    switch (reading.state) {
    case CodeState::Empty:
        GF_WriteLog(kCheckWhere + QStringLiteral("invalid id "), false);
        return {};
    case CodeState::Unreadable:
        GF_WriteLog(kCheckWhere + QStringLiteral("EX not a code of ") + QString::number(Code.size()) +
                        QStringLiteral(" characters"),
                    true);
        return {};
    case CodeState::Expired:
        GF_WriteLog(kCheckWhere + QStringLiteral("String validity expired ") + CodeExpiryForLog(reading.expiryUtc), false);
        return {};
    case CodeState::InvalidId:
        GF_WriteLog(kCheckWhere + QStringLiteral("invalid id ") + OutsideTextForLog(reading.plain.id, 40), false);
        return {};
    case CodeState::Valid:
        break;
    }
    if (Expiry)
        *Expiry = QDateTimeToDateTime(reading.expiryUtc.toLocalTime());
    return reading.plain.id;
}

QString GuardedIdOfCode(const QString& Code, CodeCoding coding, TDateTime* Expiry) {
    try {
        return IdOfCode(Code, coding, Expiry);
    } catch (const std::exception& error) {
        GF_WriteLog(kCheckWhere + QStringLiteral("EX ") + QString::fromUtf8(error.what()), true);
    } catch (...) {
        GF_WriteLog(kCheckWhere + QStringLiteral("EX unknown"), true);
    }
    return {};
}

}  // namespace

bool GF_IsHexText(const QString& Text) {
    static const QRegularExpression hexRun(QStringLiteral("[0-9a-fA-F]+"));
    return hexRun.match(Text).hasMatch();
}

bool GF_IsValidConnectionString(const QString& Text) {
    try {
        const QString text = Text.trimmed();
        if (text.size() < 2 * kCodeHeaderChars || text.size() % 2 != 0 || text.size() > kMaxCodeTextChars || !IsAllHex(text))
            return false;
        const CodePlaintext plain = SplitCodePlaintext(DecodeCode(text, CodeCoding::XorHex));
        return ReadCodeExpiry(plain.expiry).isValid() && IsNineDigitCodeId(plain.id);
    } catch (...) {
        LogCaughtException(QStringLiteral("UN_GlobalFunctions.GF_IsValidConnectionString"));
        return false;
    }
}

bool GF_isValidInviteConnString(const QString& Code) {
    try {
        return IsCodeExpiryAfterNow(ReadCode(Code, CodeCoding::Encrypted).expiryUtc);
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[UN_GlobalFunctions.GF_isValidInviteConnString] error ") + QString::fromUtf8(error.what()), true);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[UN_GlobalFunctions.GF_isValidInviteConnString] error unknown"), true);
    }
    return false;
}

QString CheckInviteConnectionCODE(const QString& Code) { return GuardedIdOfCode(Code, CodeCoding::XorHex, nullptr); }

QString CheckConnectionCODE(const QString& Code, TDateTime& Expiry) {
    Expiry = 0;
    return GuardedIdOfCode(Code, CodeCoding::Encrypted, &Expiry);
}
