// TDBUser: the history of hosts controlled from this computer (History) and of controllers'
// actions on it (History_Control).

#include "foundation/bitmap_streams.h"
#include "foundation/db_user.h"
#include "foundation/db_user_support.h"
#include "foundation/sqlcipher_connection.h"

using namespace DbUserLog;
using namespace DbUserTime;

namespace {

// How far back the history is kept, and how far back controllers' connections count as recent.
constexpr int kHistoryDays = 180;
// Above this many hosts in the history, the computer counts as a controller whatever else.
constexpr qint64 kManyHosts = 60;
// The starting value of both moments of getLastInOutConnectTime: below every stored stamp.
const QString kNoMoment = QStringLiteral("000000000000");

const char kInsertHistory[] =
    "INSERT INTO History(Host_id, Host_computername, Host_computerdescr, Host_companyorganization, Host_password, "
    "Host_ip, Host_lanip, Host_language, Host_country, Host_osversion, Host_username, Host_versionremote, "
    "Host_screenw, Host_screenh, Last_connection_datetime, Last_connection_pid, Last_connection_duration, "
    "mac_address) VALUES (:host_id, :host_computername, :host_computerdescr, :host_companyorganization, "
    ":host_password, :host_ip, :host_lanip, :host_language, :host_country, :host_osversion, :host_username, "
    ":host_versionremote, :host_screenw, :host_screenh, :last_connection_datetime, :last_connection_pid, "
    ":last_connection_duration, :mac_address)";

const char kInsertControlAction[] =
    "INSERT INTO History_Control(Control_id, Control_username, Control_computername, Control_computerdescr, "
    "Control_companyorganization, Control_ip, Control_lanip, Control_country, Control_versionremote, "
    "Action_datetime, Action_description) VALUES (:control_id, :control_username, :control_computername, "
    ":control_computerdescr, :control_companyorganization, :control_ip, :control_lanip, :control_country, "
    ":control_versionremote, :action_datetime, :action_description)";

}  // namespace

void TDBUser::InsertHistoryHostConnection(const HistoryHostConnection& connection) {
    if (!IsOpen())
        return;
    try {
        SqlCipherQuery remove(*dbRemote, QStringLiteral("DELETE FROM History WHERE Host_id=:host_id"));
        remove.bind(":host_id", connection.host_id).execute();
    } catch (const std::exception& error) {
        // the insert still runs; it fails on its own when the table is unusable
        Failure(QStringLiteral("[TDBUser.InsertHistoryHostConnection] delete: "), error, false);
    }
    try {
        SqlCipherQuery insert(*dbRemote, QLatin1String(kInsertHistory));
        insert.bind(":host_id", connection.host_id)
            .bind(":host_computername", connection.Host_computername)
            .bind(":host_computerdescr", connection.Host_computerdescr)
            .bind(":host_companyorganization", connection.Host_companyorganization)
            .bind(":host_password", connection.Host_password)
            .bind(":host_ip", connection.Host_ip)
            .bind(":host_lanip", connection.Host_lanip)
            .bind(":host_language", connection.Host_language)
            .bind(":host_country", connection.Host_country)
            .bind(":host_osversion", connection.Host_osversion)
            .bind(":host_username", connection.Host_username)
            .bind(":host_versionremote", connection.Host_versionremote)
            .bind(":host_screenw", connection.Host_screenw)
            .bind(":host_screenh", connection.Host_screenh)
            .bind(":last_connection_datetime", connection.Last_connection_datetime)
            .bind(":last_connection_pid", connection.Last_connection_pid)
            .bind(":last_connection_duration", connection.Last_connection_duration)
            .bind(":mac_address", connection.mac_address)
            .execute();
    } catch (const std::exception& error) {
        Failure(QStringLiteral("[TDBUser.InsertHistoryHostConnection] error: "), error);
    }
}

void TDBUser::UpdateConnectionDuration(const QString& host_id, int32_t duration) {
    if (!IsOpen())
        return;
    try {
        SqlCipherQuery update(*dbRemote, QStringLiteral("UPDATE History SET Last_connection_duration=:last_connection_duration "
                                                        "WHERE Host_id=:host_id"));
        update.bind(":last_connection_duration", duration).bind(":host_id", host_id).execute();
    } catch (const std::exception& error) {
        Failure(QStringLiteral("[TDBUser.UpdateConnectionDuration] EX "), error);
    }
}

bool TDBUser::UpdateHystory(const QString& host_id, int32_t duration, const RgbScreenshot& screen) {
    if (!IsOpen())
        return false;
    const QByteArray image = GF_BitmapStreamFromRGB(screen.Screenshot, screen.buffer_length, screen.SCR_width, screen.SCR_Height);
    return WriteHistoryScreenshot("[TDBUser.UpdateHystory]  EX ", host_id, duration, image, screen.SCR_width, screen.SCR_Height);
}

bool TDBUser::UpdateHystory(const QString& host_id, int32_t duration, const BgraScreenshot& screen) {
    if (!IsOpen())
        return false;
    const QByteArray image = GF_BitmapStreamFromBGRA(screen.Screenshot, screen.SCR_width, screen.SCR_Height);
    return WriteHistoryScreenshot("[TDBUser.UpdateHystory] EX ", host_id, duration, image, screen.SCR_width, screen.SCR_Height);
}

bool TDBUser::WriteHistoryScreenshot(const char* logPrefix, const QString& host_id, int32_t duration,
                                     const QByteArray& image, int32_t width, int32_t height) {
    try {
        if (image.isEmpty())
            throw std::runtime_error("the screenshot cannot be converted to a bitmap");
        // A duration below 1 is no measurement yet: the stored one stays.
        const bool withDuration = duration >= 1;
        SqlCipherQuery update(*dbRemote,
                              withDuration
                                  ? QStringLiteral("UPDATE History SET Last_connection_duration=:last_connection_duration, "
                                                   "screenshot=:screenshot, Host_screenw=:host_screenw, "
                                                   "Host_screenh=:host_screenh  WHERE Host_id=:host_id")
                                  : QStringLiteral("UPDATE History SET screenshot=:screenshot, Host_screenw=:host_screenw,  "
                                                   "Host_screenh=:host_screenh WHERE Host_id=:host_id"));
        if (withDuration)
            update.bind(":last_connection_duration", duration);
        update.bindBlob(":screenshot", image)
            .bind(":host_screenw", QString::number(width))
            .bind(":host_screenh", QString::number(height))
            .bind(":host_id", host_id)
            .execute();
        return true;
    } catch (const std::exception& error) {
        Failure(QLatin1String(logPrefix), error);
        return false;
    }
}

void TDBUser::DeleteOldHistoryRercord() {
    if (!IsOpen())
        return;
    try {
        SqlCipherQuery remove(*dbRemote, QStringLiteral("DELETE FROM History WHERE Last_connection_datetime < "
                                                        ":last_connection_datetime "));
        remove.bind(":last_connection_datetime", StampDaysAgo(kHistoryDays)).execute();
    } catch (const std::exception& error) {
        Failure(QStringLiteral("[TDBUser.DeleteOldHistoryRercord] EX "), error);
    }
}

void TDBUser::DeleteAllHistoryRercord() {
    if (!IsOpen())
        return;
    try {
        SqlCipherQuery(*dbRemote, QStringLiteral("DELETE FROM History  ")).execute();
    } catch (const std::exception& error) {
        // the callers expect no report: written only under debug logging
        Failure(QStringLiteral("[TDBUser.DeleteAllHistoryRercord] EX "), error, false);
    }
}

std::vector<TDBUser::HistoryEntry> TDBUser::GetHistoryEntries(int Limit, bool ForList) {
    std::vector<HistoryEntry> rows;
    if (!IsOpen())
        return rows;
    // SUBSTR from position 0 gives one character less than asked: the page has always shown 99.
    const QString cards = QStringLiteral(
        "SELECT HOST_computername,HOST_computerdescr,Last_connection_duration,Host_id, host_ip,Host_lanip, "
        "last_connection_datetime, Host_screenw, Host_screenh, screenshot, PCAlias.Alias,  Host_Companyorganization, "
        "SUBSTR(mac_address,0,100) as mac_address  FROM History LEFT JOIN PCAlias ON History.Host_id=PCAlias.IdRemote  "
        "ORDER BY last_connection_datetime DESC ");
    const QString list = QStringLiteral(
        "SELECT HOST_computername,HOST_computerdescr,Last_connection_duration,Host_id, host_ip,host_lanip, "
        "last_connection_datetime, Host_screenw, Host_screenh, screenshot, PCAlias.Alias,  Host_Companyorganization,  "
        "Host_osversion, Host_versionremote, SUBSTR(mac_address,0,100) as mac_address  FROM History LEFT JOIN PCAlias ON "
        "History.Host_id = PCAlias.IdRemote ORDER BY last_connection_datetime DESC ");
    try {
        SqlCipherQuery query(*dbRemote, (ForList ? list : cards) + QStringLiteral("LIMIT ") + QString::number(Limit));
        while (query.next()) {
            HistoryEntry row;
            row.Host_computername = query.text("HOST_computername");
            row.Host_computerdescr = query.text("HOST_computerdescr");
            row.Last_connection_duration = query.integer("Last_connection_duration");
            row.Host_id = query.text("Host_id");
            row.host_ip = query.text("host_ip");
            row.Host_lanip = query.text("Host_lanip");
            row.last_connection_datetime = query.text("last_connection_datetime");
            row.Host_screenw = query.text("Host_screenw");
            row.Host_screenh = query.text("Host_screenh");
            if (!ForList)
                row.screenshot = query.blob("screenshot");
            row.Alias = query.text("Alias");
            row.Host_Companyorganization = query.text("Host_Companyorganization");
            if (ForList) {
                row.Host_osversion = query.text("Host_osversion");
                row.Host_versionremote = query.text("Host_versionremote");
            }
            row.mac_address = query.text("mac_address");
            rows.push_back(std::move(row));
        }
    } catch (const std::exception& error) {
        Failure(QStringLiteral("[TDBUser.GetHistoryEntries] EX "), error);
    }
    return rows;
}

void TDBUser::DeleteHistoryRercordByID(const QString& idremote) {
    if (!IsOpen())
        return;
    try {
        SqlCipherQuery remove(*dbRemote, QStringLiteral("DELETE FROM History WHERE Host_id = :Host_id "));
        remove.bind(":Host_id", idremote).execute();
    } catch (const std::exception& error) {
        Failure(QStringLiteral("[TDBUser.DeleteHistoryRercordByID] EX "), error);
    }
}

TDateTime TDBUser::getLastInOutConnectTime() {
    if (!IsOpen())
        return 0;
    const auto latest = [this](const QString& sql) {
        try {
            SqlCipherQuery query(*dbRemote, sql);
            const QString value = query.next() ? query.text("maxdate") : QString();
            return value.isEmpty() ? kNoMoment : value;
        } catch (const std::exception& error) {
            Failure(QStringLiteral("[getLastInOutConnectTime] EX "), error, false);
            return kNoMoment;
        }
    };
    const QString controlled = latest(QStringLiteral("SELECT MAX(Action_datetime) maxdate FROM History_Control"));
    const QString controlling = latest(QStringLiteral("SELECT MAX(Last_connection_datetime) maxdate FROM History"));
    QString latestStamp;
    if (controlled > controlling)
        latestStamp = controlled;
    else if (controlling.toLongLong() > 0)
        latestStamp = controlling;
    else
        return 0;
    const QString separated = CompactToSeparatedDateTime(latestStamp);
    const TDateTime moment = separated.isEmpty() ? 0 : SeparatedToDateTime(separated, true);
    if (moment == 0)
        GF_WriteLog(QStringLiteral(" [TDBUser.getLastInOutConnectTime] EX: not a date and time: ") + latestStamp, true);
    return moment;
}

QString TDBUser::CheckMostUsageTypeControlOrHost() {
    qint64 controlling = 0;
    qint64 controlled = 0;
    if (IsOpen()) {
        // A failure of either count (a busy database among them) is logged and counts 0: raised,
        // it would reach the message loop and restart the whole program.
        try {
            SqlCipherQuery count(*dbRemote, QStringLiteral("SELECT COUNT(*) AS ccount FROM History "));
            controlling = count.next() ? count.integer("ccount") : 0;
        } catch (const std::exception& error) {
            Failure(QStringLiteral("[TDBUser.CheckMostUsageTypeControlOrHost] EX "), error);
        }
        try {
            SqlCipherQuery count(*dbRemote, QStringLiteral("SELECT COUNT(*) AS hcount FROM History_Control WHERE "
                                                           "Action_description = 'CONNECT'  AND "
                                                           "Action_datetime >= :action_datetime"));
            count.bind(":action_datetime", StampDaysAgo(kHistoryDays));
            controlled = count.next() ? count.integer("hcount") : 0;
        } catch (const std::exception& error) {
            Failure(QStringLiteral("[TDBUser.CheckMostUsageTypeControlOrHost] EX "), error);
        }
    }
    const bool mostlyControlling = (controlling >= 1 && controlling >= controlled) || controlling > kManyHosts ||
                                   (controlling == 0 && controlled == 0);
    const QString result = mostlyControlling ? QStringLiteral("C") : QStringLiteral("H");
    GF_WriteLog(QStringLiteral("[TDBUser.CheckMostUsageTypeControlOrHost] result: ") + result, false);
    return result;
}

void TDBUser::InsertControlAction(const ControlAction& action) {
    if (!IsOpen())
        return;
    try {
        SqlCipherQuery insert(*dbRemote, QLatin1String(kInsertControlAction));
        insert.bind(":control_id", action.Control_id)
            .bind(":control_username", action.Control_username)
            .bind(":control_computername", action.Control_computername)
            .bind(":control_computerdescr", action.Control_computerdescr)
            .bind(":control_companyorganization", action.Control_companyorganization)
            .bind(":control_ip", action.Control_ip)
            .bind(":control_lanip", action.Control_lanip)
            .bind(":control_country", action.Control_country)
            .bind(":control_versionremote", action.Control_versionremote)
            .bind(":action_datetime", action.Action_datetime)
            .bind(":action_description", action.Action_description)
            .execute();
    } catch (const std::exception& error) {
        Failure(QStringLiteral("[InsertControlAction] : EX "), error);
    }
}

std::vector<TDBUser::LastConnectedHost> TDBUser::GetLastConnectedHosts(int Limit) {
    std::vector<LastConnectedHost> rows;
    if (!IsOpen())
        return rows;
    try {
        SqlCipherQuery query(*dbRemote,
                             QStringLiteral("SELECT Host_computername,Host_computerdescr, Host_id, last_connection_datetime, Alias, "
                                            "Host_Companyorganization  FROM History LEFT JOIN PCAlias ON "
                                            "History.Host_id=PCAlias.IdRemote  ORDER BY last_connection_datetime DESC LIMIT :limit"));
        query.bind(":limit", Limit);
        while (query.next())
            rows.push_back({query.text("Host_computername"), query.text("Host_computerdescr"), query.text("Host_id"),
                            query.text("last_connection_datetime"), query.text("Alias"), query.text("Host_Companyorganization")});
    } catch (const std::exception& error) {
        Failure(QStringLiteral("[TDBUser.GetLastConnectedHosts] EX "), error);
    }
    return rows;
}
