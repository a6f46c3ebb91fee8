// TDBUser: how often and when each marketing message was shown (MarketingMessage), and the log
// table that the program creates and can empty (Logs).

#include "foundation/db_user.h"
#include "foundation/db_user_support.h"
#include "foundation/sqlcipher_connection.h"

using namespace DbUserLog;
using namespace DbUserTime;

// The count and the write share one immediate transaction, so that two threads counting a new
// message at once both count.
bool TDBUser::UpdateMarketingMessage(const QString& id) {
    if (!IsOpen())
        return false;
    try {
        RunInTransaction(QStringLiteral("BEGIN IMMEDIATE TRANSACTION"), [&] {
            SqlCipherQuery count(*dbRemote, QStringLiteral("SELECT COUNT(*) AS N FROM MarketingMessage WHERE id=:id "));
            count.bind(":id", id);
            const qint64 rows = count.next() ? count.integer("N") : 0;
            SqlCipherQuery write(*dbRemote,
                                 rows < 1 ? QStringLiteral("INSERT INTO MarketingMessage(id, NumberTimesDisplayed, LastTimeShown) "
                                                           "VALUES (:id, :NumberTimesDisplayed, :LastTimeShown)")
                                          : QStringLiteral("UPDATE MarketingMessage SET NumberTimesDisplayed = "
                                                           "NumberTimesDisplayed + 1, LastTimeShown = :LastTimeShown "
                                                           "WHERE id = :id"));
            if (rows < 1)
                write.bind(":NumberTimesDisplayed", 1);
            write.bind(":id", id).bind(":LastTimeShown", NowStamp());
            GF_WriteLog(QStringLiteral("[TDBUser.UpdateMarketingMessage] before execute"), false);
            write.execute();
        });
        return true;
    } catch (const std::exception& error) {
        Raised("UpdateMarketingMessage", error);
        return false;
    }
}

QList<MarketingMessageShown> TDBUser::GetAllMarketingMessage() {
    QList<MarketingMessageShown> messages;
    if (!IsOpen())
        return messages;
    try {
        SqlCipherQuery query(*dbRemote, QStringLiteral("SELECT id, NumberTimesDisplayed, LastTimeShown FROM MarketingMessage"));
        while (query.next()) {
            MarketingMessageShown message;
            message.id = query.text("id");
            message.NumberTimesDisplayed = static_cast<int32_t>(query.integer("NumberTimesDisplayed"));
            const QString shown = query.text("LastTimeShown");
            if (!shown.isEmpty() && shown != QLatin1String("0"))
                message.LastTimeShown = CompactToDateTime(shown, true);
            messages.append(message);
        }
    } catch (const std::exception& error) {
        Raised("GetAllMarketingMessage", error);
    }
    return messages;
}

// A failure here would otherwise reach the message loop and restart the whole program.
void TDBUser::ClearLog() {
    if (!IsOpen())
        return;
    try {
        SqlCipherQuery(*dbRemote, QStringLiteral("DELETE FROM Logs")).execute();
    } catch (const std::exception& error) {
        Failure(QStringLiteral("[TDBUser.ClearLog] EX "), error);
    }
}
