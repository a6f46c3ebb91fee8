#include "foundation/bitmap_streams.h"
#include "foundation/date_time_utils.h"
#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "tests/foundation/db_test_support.h"
#include "tests/support/manual_clock.h"

#include <cstring>
#include <vector>

namespace {

// The clock reads 15 March 2026, 10:00:00 local time; 180 days before is 16 September 2025.
const QDateTime kNow(QDate(2026, 3, 15), QTime(10, 0, 0));
const char kNowStamp[] = "20260315100000";

TDBUser::HistoryHostConnection Host(const QString& id, const QString& stamp = kNowStamp) {
    return {.host_id = id,
            .Host_computername = "PC-" + id,
            .Host_computerdescr = QString::fromUtf16(u"Caf\u00e9 \u4e2d\u6587"),
            .Host_companyorganization = "Org",
            .Host_password = "secret",
            .Host_ip = "203.0.113.7",
            .Host_lanip = "192.168.1.7",
            .Host_language = "it",
            .Host_country = "IT",
            .Host_osversion = "Linux",
            .Host_username = "alice",
            .Host_versionremote = "4.8.0.1",
            .Host_screenw = "1920",
            .Host_screenh = "1080",
            .Last_connection_datetime = stamp,
            .Last_connection_pid = "4711",
            .Last_connection_duration = 7,
            .mac_address = "00-11-22-33-44-55"};
}

TDBUser::ControlAction Action(const QString& id, const QString& stamp, const QString& description) {
    return {.Control_id = id,
            .Control_username = "bob",
            .Control_computername = "BOB-PC",
            .Control_computerdescr = "desk",
            .Control_companyorganization = "Org",
            .Control_ip = "198.51.100.1",
            .Control_lanip = "10.0.0.2",
            .Control_country = "DE",
            .Control_versionremote = "4.8.0.2",
            .Action_datetime = stamp,
            .Action_description = description};
}

// Width and height written in a BMP file image's header.
QPair<qint32, qint32> BitmapSize(const QByteArray& image) {
    qint32 width = 0, height = 0;
    if (image.size() >= 26) {
        std::memcpy(&width, image.constData() + 18, 4);
        std::memcpy(&height, image.constData() + 22, 4);
    }
    return {width, height};
}

class HistoryTest : public DatabaseFolderTest {
protected:
    void SetUp() override {
        DatabaseFolderTest::SetUp();
        database = Connected();
    }
    QString Column(const QString& column, const QString& host = "111111111") {
        return RawDatabase(File()).Value("SELECT " + column + " FROM History WHERE Host_id='" + host + "'");
    }
    QByteArray Screenshot(const QString& host) {
        RawDatabase raw(File());
        SqlCipherQuery query(raw.Connection(), "SELECT screenshot FROM History WHERE Host_id=:id");
        query.bind(":id", host);
        return query.next() ? query.blob("screenshot") : QByteArray();
    }
    void ClearTables() {
        RawDatabase raw(File());
        raw.Execute("DELETE FROM History; DELETE FROM History_Control;");
    }

    ManualClock clock{kNow};
    std::unique_ptr<TDBUser> database;
};

}  // namespace

TEST_F(HistoryTest, OneRowPerHostWithoutThumbnailUntilUpdated) {
    database->InsertHistoryHostConnection(Host("111111111"));
    TDBUser::HistoryHostConnection again = Host("111111111", "20260315110000");
    again.Host_computername = "RENAMED";
    database->InsertHistoryHostConnection(again);
    database->InsertHistoryHostConnection(Host("222222222"));

    RawDatabase raw(File());
    EXPECT_EQ(raw.Rows("SELECT Host_id, Host_computername FROM History ORDER BY Host_id"),
              QStringList({"111111111|RENAMED", "222222222|PC-222222222"}));
    EXPECT_EQ(raw.Value("SELECT Host_computerdescr || '|' || Host_companyorganization || '|' || Host_password || '|' || "
                        "Host_ip || '|' || Host_lanip || '|' || Host_language || '|' || Host_country || '|' || "
                        "Host_osversion || '|' || Host_username || '|' || Host_versionremote || '|' || Host_screenw || "
                        "'|' || Host_screenh || '|' || Last_connection_datetime || '|' || Last_connection_pid || '|' || "
                        "typeof(Last_connection_duration) || Last_connection_duration || '|' || mac_address "
                        "FROM History WHERE Host_id='111111111'"),
              QString::fromUtf16(u"Caf\u00e9 \u4e2d\u6587|Org|secret|203.0.113.7|192.168.1.7|it|IT|Linux|alice|4.8.0.1|"
                                 u"1920|1080|20260315110000|4711|integer7|00-11-22-33-44-55"));
    EXPECT_EQ(Column("screenshot"), "<null>");

    database->UpdateConnectionDuration("111111111", 42);
    EXPECT_EQ(Column("Last_connection_duration"), "42");
    EXPECT_EQ(Column("Last_connection_duration", "222222222"), "7");
}

TEST_F(HistoryTest, UpdateHystoryStoresTheThumbnailAndAMeasuredDuration) {
    const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};  // 3 x 2
    struct Case {
        int duration;
        const char* storedDuration;
    };
    for (const Case& c : {Case{0, "7"}, Case{-3, "7"}, Case{5, "5"}}) {
        SCOPED_TRACE(c.duration);
        database->InsertHistoryHostConnection(Host("111111111"));
        EXPECT_TRUE(database->UpdateHystory("111111111", c.duration,
                                            TDBUser::RgbScreenshot{rgb.data(), qint64(rgb.size()), 3, 2}));
        EXPECT_EQ(Column("Last_connection_duration"), c.storedDuration);
        EXPECT_EQ(Column("Host_screenw || 'x' || Host_screenh"), "3x2");
        EXPECT_EQ(Screenshot("111111111"), GF_BitmapStreamFromRGB(rgb.data(), rgb.size(), 3, 2));
    }

    // A frame is scaled to the thumbnail size; the row keeps the frame's own size.
    const int savedWidth = GV_ThumbnailWidth.exchange(8);
    const int savedHeight = GV_ThumbnailHeight.exchange(6);
    const std::vector<uint8_t> bgra(16 * 12 * 4, 0x80);
    EXPECT_TRUE(database->UpdateHystory("111111111", 9, TDBUser::BgraScreenshot{bgra.data(), 16, 12}));
    const QByteArray thumbnail = Screenshot("111111111");
    EXPECT_TRUE(thumbnail.startsWith("BM"));
    EXPECT_EQ(BitmapSize(thumbnail), qMakePair(8, 6));
    EXPECT_EQ(Column("Host_screenw || 'x' || Host_screenh || '|' || Last_connection_duration"), "16x12|9");
    GV_ThumbnailWidth = savedWidth;
    GV_ThumbnailHeight = savedHeight;
}

TEST_F(HistoryTest, ScreenshotThatCannotBeConvertedLeavesTheRowUnchanged) {
    database->InsertHistoryHostConnection(Host("111111111"));
    const std::vector<uint8_t> pixels(64 * 4, 1);
    const QString before = RawDatabase(File()).Rows("SELECT * FROM History").join('\n');
    struct Case {
        const char* name;
        std::function<bool()> update;
        const char* logLine;
    };
    const Case cases[] = {
        {"RGB buffer shorter than its size", [&] { return database->UpdateHystory("111111111", 5, TDBUser::RgbScreenshot{pixels.data(), 11, 2, 2}); },
         "[TDBUser.UpdateHystory]  EX "},
        {"RGB without pixels", [&] { return database->UpdateHystory("111111111", 5, TDBUser::RgbScreenshot{nullptr, 12, 2, 2}); },
         "[TDBUser.UpdateHystory]  EX "},
        {"RGB of no size", [&] { return database->UpdateHystory("111111111", 5, TDBUser::RgbScreenshot{pixels.data(), 12, 0, 2}); },
         "[TDBUser.UpdateHystory]  EX "},
        {"frame one pixel wide", [&] { return database->UpdateHystory("111111111", 5, TDBUser::BgraScreenshot{pixels.data(), 1, 8}); },
         "[TDBUser.UpdateHystory] EX "},
        {"frame of negative size", [&] { return database->UpdateHystory("111111111", 5, TDBUser::BgraScreenshot{pixels.data(), -4, 4}); },
         "[TDBUser.UpdateHystory] EX "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DatabaseLogCapture log;
        EXPECT_FALSE(c.update());
        EXPECT_TRUE(log.Text().contains(c.logLine));
        EXPECT_EQ(RawDatabase(File()).Rows("SELECT * FROM History").join('\n'), before);
    }
}

TEST_F(HistoryTest, DeletesOfHistoryRows) {
    // The clock's moment 180 days back is 20250916100000; older rows go, that moment stays.
    for (const char* stamp : {"20250916095959", "20250916100000", "20250916100001", "20260315100000"})
        database->InsertHistoryHostConnection(Host(QLatin1String(stamp).right(9), QLatin1String(stamp)));
    database->DeleteOldHistoryRercord();
    RawDatabase raw(File());
    EXPECT_EQ(raw.Rows("SELECT Last_connection_datetime FROM History ORDER BY 1"),
              QStringList({"20250916100000", "20250916100001", "20260315100000"}));

    database->DeleteHistoryRercordByID("916100001");
    EXPECT_EQ(raw.Rows("SELECT Host_id FROM History ORDER BY 1"), QStringList({"315100000", "916100000"}));
    database->DeleteAllHistoryRercord();
    EXPECT_EQ(raw.Value("SELECT COUNT(*) FROM History"), "0");
}

TEST_F(HistoryTest, LastInOutConnectTime) {
    struct Case {
        const char* name;
        QStringList controlStamps;
        QStringList historyStamps;
        const char* expected;  // "yyyymmddhhnnss", or "" for 0
    };
    const Case cases[] = {
        {"empty tables", {}, {}, ""},
        {"a single controller action", {"20250102030405"}, {}, "20250102030405"},
        {"a single connection from here", {}, {"20250304050607"}, "20250304050607"},
        {"the later action", {"20250102030405", "20250601000000"}, {"20250304050607"}, "20250601000000"},
        {"the later connection", {"20250102030405"}, {"20250304050607", "20240101000000"}, "20250304050607"},
        {"a history stamp that is no number", {}, {"never"}, ""},
        {"an action that is no date", {"99999999999999"}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTables();
        for (const QString& stamp : c.controlStamps)
            database->InsertControlAction(Action("333333333", stamp, "CONNECT"));
        int host = 0;
        for (const QString& stamp : c.historyStamps)
            database->InsertHistoryHostConnection(Host(QString::number(++host), stamp));
        const TDateTime moment = database->getLastInOutConnectTime();
        if (*c.expected == '\0')
            EXPECT_EQ(moment, 0);
        else
            EXPECT_EQ(DateTimeToCompact(moment), c.expected);
    }
    database->Disconnect();
    EXPECT_EQ(database->getLastInOutConnectTime(), 0);
}

TEST_F(HistoryTest, MostUsageTypeControlOrHost) {
    struct Case {
        int historyRows;
        int recentConnects;
        int otherActions;  // older than 180 days, or disconnections: not counted
        const char* expected;
    };
    const Case cases[] = {{0, 3, 0, "H"}, {2, 3, 0, "H"}, {3, 3, 0, "C"}, {61, 100, 0, "C"},
                          {0, 0, 0, "C"}, {1, 0, 5, "C"}, {60, 61, 0, "H"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 hosts, %2 connections").arg(c.historyRows).arg(c.recentConnects).toStdString());
        ClearTables();
        // Written in one transaction: row by row, each synchronous commit would take its own flush.
        RawDatabase raw(File());
        raw.Execute("BEGIN");
        const auto action = [&](const char* stamp, const char* description) {
            SqlCipherQuery insert(raw.Connection(), "INSERT INTO History_Control(Control_id, Action_datetime, "
                                                    "Action_description) VALUES ('333333333', :stamp, :description)");
            insert.bind(":stamp", QString(stamp)).bind(":description", QString(description)).execute();
        };
        for (int i = 0; i < c.historyRows; ++i)
            raw.Execute(QStringLiteral("INSERT INTO History(Host_id, Last_connection_datetime) VALUES ('%1', '%2')")
                            .arg(100000000 + i)
                            .arg(kNowStamp));
        for (int i = 0; i < c.recentConnects; ++i)
            action(i % 2 ? "20250916100000" : kNowStamp, "CONNECT");  // the oldest moment still counted
        for (int i = 0; i < c.otherActions; ++i) {
            action("20250916095959", "CONNECT");
            action(kNowStamp, "DISCONNECT");
        }
        raw.Execute("COMMIT");
        EXPECT_EQ(database->CheckMostUsageTypeControlOrHost(), c.expected);
    }
}

TEST_F(HistoryTest, ControlActionsKeepEveryColumn) {
    database->InsertControlAction(Action("333333333", kNowStamp, "CONNECT"));
    database->InsertControlAction(Action("333333333", "20260315100500", "DISCONNECT"));
    EXPECT_EQ(RawDatabase(File()).Rows("SELECT * FROM History_Control ORDER BY id"),
              QStringList({"1|333333333|bob|BOB-PC|desk|Org|198.51.100.1|10.0.0.2|DE|4.8.0.2|20260315100000|CONNECT",
                           "2|333333333|bob|BOB-PC|desk|Org|198.51.100.1|10.0.0.2|DE|4.8.0.2|20260315100500|DISCONNECT"}));
}

TEST_F(HistoryTest, FailingWritesAreLoggedAndNotConnectedDoesNothing) {
    {
        RawDatabase raw(File());
        raw.Execute("DROP TABLE History; DROP TABLE History_Control;");
    }
    DatabaseLogCapture log;
    database->InsertHistoryHostConnection(Host("111111111"));
    database->UpdateConnectionDuration("111111111", 3);
    database->DeleteOldHistoryRercord();
    database->DeleteHistoryRercordByID("111111111");
    database->DeleteAllHistoryRercord();
    database->InsertControlAction(Action("333333333", kNowStamp, "CONNECT"));
    EXPECT_EQ(database->getLastInOutConnectTime(), 0);
    const QString text = log.Text();
    for (const char* line : {"[TDBUser.InsertHistoryHostConnection] error: no such table: History",
                             "[TDBUser.UpdateConnectionDuration] EX ", "[TDBUser.DeleteOldHistoryRercord] EX ",
                             "[TDBUser.DeleteHistoryRercordByID] EX ", "[InsertControlAction] : EX "})
        EXPECT_TRUE(text.contains(line)) << line;
    EXPECT_FALSE(text.contains("DeleteAllHistoryRercord"));  // reported under debug logging only

    database = Connected();
    database->Disconnect();
    DatabaseLogCapture quiet;
    database->InsertHistoryHostConnection(Host("111111111"));
    const std::vector<uint8_t> rgb(12, 0);
    EXPECT_FALSE(database->UpdateHystory("111111111", 1, TDBUser::RgbScreenshot{rgb.data(), 12, 2, 2}));
    EXPECT_EQ(RawDatabase(File()).Value("SELECT COUNT(*) FROM History"), "0");
    EXPECT_EQ(quiet.Text(), "");
}
