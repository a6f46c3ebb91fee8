// The connection history as its user sees it: the real program on a display of its own, against
// the local service program, with the hosts written into the installation's user database before
// the program starts. Signed out, the page shows the four newest hosts as cards with their names,
// aliases and durations, and asks the service for no online state. Signed in, the cards and rows
// are marked with what the service knows of each host (scripted installations logged in at it, or
// gone), and a double click on a row connects only to a host that is online.

#include "tests/endtoend/installation.h"
#include "tests/endtoend/local_service_program.h"
#include "tests/endtoend/two_installations.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/raw_database.h"
#include "tests/support/signalling_client/scripted_signalling_client.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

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

    // A first start makes the databases; `write` fills the user database while the program is
    // stopped, with the card view chosen; then the program starts again.
    void StartWithHistory(const std::function<void(RawDatabase&)>& write) {
        ASSERT_TRUE(Program->startProgram());
        ASSERT_TRUE(TwoInstallations::waitUntil([&] { return Program->mainWindow().has_value() && QFile::exists(UserDatabase()); }, 120s));
        Program->stopProgram();
        {
            RawDatabase user(UserDatabase());
            write(user);
            user.Execute(QStringLiteral("DELETE FROM Configs WHERE Key = 'ListCronoType'"));
            user.Execute(QStringLiteral("INSERT INTO Configs (Key, SValue, NValue) VALUES ('ListCronoType', 'Card', 1)"));
        }
        ASSERT_TRUE(Program->startProgram());
        ASSERT_TRUE(TwoInstallations::waitUntil([&] { return Program->mainWindow().has_value(); }, 120s));
    }
    static void AddHost(RawDatabase& user, const QString& id, const QString& name, const QString& stamp, int duration) {
        user.Execute(QStringLiteral("INSERT INTO History (Host_id, Host_computername, Last_connection_datetime, "
                                    "Last_connection_duration) VALUES ('%1', '%2', '%3', %4)")
                         .arg(id, name, stamp)
                         .arg(duration));
    }

    std::unique_ptr<LocalServiceProgram> Service;
    std::unique_ptr<Installation> Program;
};

TEST_F(HistoryPage, SignedOutTheFourNewestHostsShowAsCards) {
    ASSERT_NO_FATAL_FAILURE(StartWithHistory([](RawDatabase& user) {
        for (int n = 0; n < 40; ++n) {
            const QString name = n == 39 ? QString() : QStringLiteral("pc%1").arg(n);
            const int duration = n == 39 ? 59 : n == 38 ? 61 : n == 37 ? 3661 : n;
            AddHost(user, HostId(n), name,
                    QStringLiteral("20260301%1%2").arg(n / 60, 2, 10, QLatin1Char('0')).arg(n % 60, 2, 10, QLatin1Char('0')),
                    duration);
        }
        user.Execute(QStringLiteral("INSERT INTO PCAlias (IdRemote, Alias) VALUES ('%1', 'front desk')").arg(HostId(38)));
    }));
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
    EXPECT_TRUE(Service->requests(QStringLiteral("/rest/api/computers/isonline"), before).isEmpty());
}

// The darkest shade drawn in that part of the screen (the largest channel of its darkest pixel):
// a text drawn in grey is nowhere darker than its grey.
int DarkestShade(const QImage& screen, const QRect& part) {
    int darkest = 255;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            darkest = std::min(darkest, std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}));
        }
    return darkest;
}

// Three hosts in the history: "up" stays logged in at the service, "going" leaves after the cards
// were marked, "down" left before the program started. The operator signs in through the address
// book's login; the history then asks the service, and asks again when the view changes.
TEST_F(HistoryPage, SignedInTheMarksFollowTheServiceAndOnlyAnOnlineRowConnects) {
    const QJsonObject account{{"username", "olga@example.test"}, {"password", "pw-olga"}, {"roles", "Admin"},
                              {"id_user", "21"}, {"id_master_account", "70"}, {"ma_username", "master"},
                              {"firstname", "Olga"}, {"lastname", "Oak"}};
    ASSERT_TRUE(Service->hook(QStringLiteral("accounts"),
                              QJsonDocument(QJsonObject{{"accounts", QJsonArray{account}}}).toJson(QJsonDocument::Compact)));
    const QString path = QSettings(Service->sconfFile(), QSettings::IniFormat).value(QStringLiteral("ServerWebSocket/path")).toString();
    std::map<QString, std::unique_ptr<ScriptedSignallingClient>> hosts;
    for (const QString& name : {QStringLiteral("up"), QStringLiteral("going"), QStringLiteral("down")}) {
        auto host = std::make_unique<ScriptedSignallingClient>(SignallingClientOptions{
            .url = QUrl(QStringLiteral("wss://127.0.0.1:%1%2").arg(Service->port()).arg(path)), .caFilePath = Service->caFile()});
        ASSERT_TRUE(host->open()) << host->errorText().toStdString();
        ASSERT_EQ(host->login({.computerName = name}).result, QStringLiteral("authorized"));
        hosts[name] = std::move(host);
    }
    const QString up = hosts[QStringLiteral("up")]->id(), going = hosts[QStringLiteral("going")]->id(), down = hosts[QStringLiteral("down")]->id();
    const auto online = [&](const QString& id) {
        for (const DeployedComputer& computer : Service->computers())
            if (computer.id == id)
                return computer.online;
        return false;
    };
    hosts[QStringLiteral("down")]->close();
    ASSERT_TRUE(TwoInstallations::waitUntil([&] { return !online(down); }, 30s));

    // Newest first: up, going, down.
    ASSERT_NO_FATAL_FAILURE(StartWithHistory([&](RawDatabase& user) {
        AddHost(user, up, QStringLiteral("up-pc"), QStringLiteral("202603010003"), 3);
        AddHost(user, going, QStringLiteral("going-pc"), QStringLiteral("202603010002"), 2);
        AddHost(user, down, QStringLiteral("down-pc"), QStringLiteral("202603010001"), 1);
    }));
    ASSERT_TRUE(Program->clickWidget(QStringLiteral("scGPCharGlyphButton_AddressBook")));
    ASSERT_TRUE(Program->logIn(QStringLiteral("olga@example.test"), QStringLiteral("pw-olga")));
    ASSERT_TRUE(TwoInstallations::waitUntil([&] { return Program->shownWidget(QStringLiteral("Page_Rubrica")).has_value(); }, 60s));
    const uint64_t signedIn = Service->lastSequence();
    ASSERT_TRUE(Program->clickWidget(QStringLiteral("scGPCharGlyphButton_OutBoundHistory")));

    // The cards: a bullet on each online host's card, the offline host's texts in grey.
    const auto bulletOn = [&](int card) {
        const std::optional<QRect> frame = Program->shownWidget(QStringLiteral("FR_HistoryWide%1").arg(card));
        const std::vector<QRect> bullets = Program->shownWidgets(QStringLiteral("scGPCharImage_ConnectionStatus"));
        return frame && std::any_of(bullets.begin(), bullets.end(), [&](const QRect& bullet) { return frame->contains(bullet); });
    };
    ASSERT_TRUE(TwoInstallations::waitUntil([&] { return bulletOn(0) && bulletOn(1); }, 60s))
        << "no online mark on the cards of the hosts logged in";
    EXPECT_FALSE(bulletOn(2));
    EXPECT_FALSE(Service->requests(QStringLiteral("/rest/api/computers/isonline"), signedIn).isEmpty());
    // The name of each card, darkest shade first: "up" is drawn dark, "down" no darker than grey.
    const auto nameShade = [&](int card) {
        const std::optional<QRect> frame = Program->shownWidget(QStringLiteral("FR_HistoryWide%1").arg(card));
        for (const QRect& name : Program->shownWidgets(QStringLiteral("scGPLabel_CompanyName")))
            if (frame && frame->contains(name))
                return DarkestShade(Program->screen(), name);
        return -1;
    };
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return nameShade(2) >= 0x70; }, 30s)) << nameShade(2);
    EXPECT_LT(nameShade(0), 0x60);

    // "going" leaves; the list view asks again: its row is marked offline with "down"'s.
    hosts[QStringLiteral("going")]->close();
    ASSERT_TRUE(TwoInstallations::waitUntil([&] { return !online(going); }, 30s));
    ASSERT_TRUE(Program->clickWidget(QStringLiteral("scGPToggleSwitch_ListCrono")));
    // Each row's ID (column 0) and online mark (column 9).
    const auto marks = [&] {
        QStringList found;
        for (const QString& rows : Program->shownTexts(QStringLiteral("scListView_ListCrono")))
            for (const QString& row : rows.split(QLatin1Char('\n'))) {
                const QStringList cells = row.split(QLatin1Char('\t'));
                found << cells.value(0).remove(QLatin1Char(' ')) + QLatin1Char('=') + cells.value(9);
            }
        return found;
    };
    const QStringList expected{up + QStringLiteral("=1"), going + QStringLiteral("=0"), down + QStringLiteral("=0")};
    ASSERT_TRUE(TwoInstallations::waitUntil([&] { return marks() == expected; }, 60s)) << marks().join(QLatin1Char(',')).toStdString();

    // Double clicks on the two offline rows, then on the online one: only that host is looked for.
    // No password of it is kept from an earlier connection: the program asks for it first (a
    // dialog that an offline row would have brought up before the last click).
    const uint64_t clicks = Service->lastSequence();
    for (int row : {2, 1, 0})
        ASSERT_TRUE(Program->clickWidget(QStringLiteral("scListView_ListCrono.row%1").arg(row), 1, 2));
    ASSERT_TRUE(Program->clickWidget(QStringLiteral("edtPassword")));
    ASSERT_TRUE(Program->type(InstallationIdentity{}.password));
    ASSERT_TRUE(Program->clickWidget(QStringLiteral("btnConnect")));
    const auto lookedFor = [&] {
        QStringList ids;
        for (const QJsonValue& entry : Service->requests(QStringLiteral("whereisthehost"), clicks))
            for (const QString& id : {up, going, down})
                if (entry[QLatin1String("text")].toString().contains(QStringLiteral("\"id_remote\":\"%1\"").arg(id)))
                    ids << id;
        return ids;
    };
    ASSERT_TRUE(TwoInstallations::waitUntil([&] { return !lookedFor().isEmpty(); }, 60s))
        << "no connection to the online host: "
        << QJsonDocument(Service->journal(clicks)).toJson(QJsonDocument::Compact).left(6000).toStdString();
    EXPECT_EQ(lookedFor(), QStringList{up});
}

}  // namespace
