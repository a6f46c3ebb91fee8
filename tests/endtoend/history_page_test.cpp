// The connection history as its user sees it: the real program on a display of its own, against
// the local service program, with the hosts written into the installation's user database before
// the program starts. Signed out, the page shows the four newest hosts as cards with their names,
// aliases and durations, and asks the service for no online state.

#include "tests/endtoend/installation.h"
#include "tests/endtoend/local_service_program.h"
#include "tests/endtoend/two_installations.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/raw_database.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

QString HostId(int n) { return QString::number(500000000 + n); }

class HistoryPage : public ::testing::Test {
protected:
    void SetUp() override {
        const QString bin = qEnvironmentVariable("ZR_BUILD_BIN");
        Service = std::make_unique<LocalServiceProgram>(bin);
        ASSERT_TRUE(Service->started());
        Program = std::make_unique<Installation>(bin, *Service, QStringLiteral("history"));
        ASSERT_TRUE(Program->ready());
    }
    void TearDown() override {
        if (HasFailure() && Program)
            std::printf("program log:\n%s\n", qPrintable(Program->programLog().right(8000)));
        Program.reset();
        Service.reset();
    }
    QString UserDatabase() const { return QDir(Program->dataRoot()).filePath(QStringLiteral("user/zandrex_remote_db.s3db")); }

    std::unique_ptr<LocalServiceProgram> Service;
    std::unique_ptr<Installation> Program;
};

TEST_F(HistoryPage, SignedOutTheFourNewestHostsShowAsCards) {
    // A first start makes the databases.
    ASSERT_TRUE(Program->startProgram());
    ASSERT_TRUE(TwoInstallations::waitUntil([&] { return Program->mainWindow().has_value() && QFile::exists(UserDatabase()); }, 120s));
    Program->stopProgram();

    {
        RawDatabase user(UserDatabase());
        for (int n = 0; n < 40; ++n) {
            const QString name = n == 39 ? QString() : QStringLiteral("pc%1").arg(n);
            const int duration = n == 39 ? 59 : n == 38 ? 61 : n == 37 ? 3661 : n;
            user.Execute(QStringLiteral("INSERT INTO History (Host_id, Host_computername, Last_connection_datetime, "
                                        "Last_connection_duration) VALUES ('%1', '%2', '20260301%3%4', %5)")
                             .arg(HostId(n), name)
                             .arg(n / 60, 2, 10, QLatin1Char('0'))
                             .arg(n % 60, 2, 10, QLatin1Char('0'))
                             .arg(duration));
        }
        user.Execute(QStringLiteral("INSERT INTO PCAlias (IdRemote, Alias) VALUES ('%1', 'front desk')").arg(HostId(38)));
        user.Execute(QStringLiteral("DELETE FROM Configs WHERE Key = 'ListCronoType'"));
        user.Execute(QStringLiteral("INSERT INTO Configs (Key, SValue, NValue) VALUES ('ListCronoType', 'Card', 1)"));
    }

    ASSERT_TRUE(Program->startProgram());
    ASSERT_TRUE(TwoInstallations::waitUntil([&] { return Program->mainWindow().has_value(); }, 120s));
    const uint64_t before = Service->lastSequence();
    ASSERT_TRUE(Program->clickWidget(QStringLiteral("scGPCharGlyphButton_OutBoundHistory")));
    QStringList names;
    ASSERT_TRUE(TwoInstallations::waitUntil(
        [&] { return (names = Program->shownTexts(QStringLiteral("scGPLabel_CompanyName"))).size() == 4; }, 60s))
        << names.join(", ").toStdString();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("500 000 039"), QStringLiteral("@front desk"), QStringLiteral("pc36"),
                                  QStringLiteral("pc37")}));
    QStringList durations = Program->shownTexts(QStringLiteral("scGPLabel_Duration"));
    durations.sort();
    EXPECT_EQ(durations, (QStringList{QStringLiteral("01/03/2026 00:36 - duration: 36 s"),
                                      QStringLiteral("01/03/2026 00:37 - duration: 01:01.01 h"),
                                      QStringLiteral("01/03/2026 00:38 - duration: 01.01 m"),
                                      QStringLiteral("01/03/2026 00:39 - duration: 59 s")}));
    // Nobody is signed in: no online state is asked for.
    for (const QJsonValue& entry : Service->journal(before))
        EXPECT_FALSE(entry.toObject().value("path").toString().contains(QLatin1String("isonline")));
}

}  // namespace
