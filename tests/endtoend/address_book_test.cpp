// The address book as a user reaches it: the real program on a display of its own, driven with
// xdotool, against the local service program holding an operator account and that account's
// address book. One computer of the book is an installation logged in at the service (a scripted
// signalling client), so that the service reports it online. The user opens the book through the
// operator login, chooses the card view, searches, connects from a card and starts the program
// again; what the program asked is read in the service's journal, what it stored in its real user
// database.

#include "tests/endtoend/installation.h"
#include "tests/endtoend/local_service_program.h"
#include "tests/endtoend/two_installations.h"
#include "tests/support/raw_database.h"
#include "tests/support/signalling_client/scripted_signalling_client.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const QString kOperatorName = QStringLiteral("olga@example.test");
const QString kOperatorPassword = QStringLiteral("pw-olga");

// 25 groups of the operator's book; the first holds `online`, the second a computer never logged
// in. Only "alpha" matches the search below.
QByteArray BookFixture(const QString& online) {
    QJsonArray groups;
    for (int g = 0; g < 25; ++g) {
        QJsonArray computers;
        const auto computer = [&](const QString& id, const QString& name, const char* online) {
            computers.append(QJsonObject{{"id_remote", id}, {"id_computer", "c-" + id}, {"id_group", QStringLiteral("g%1").arg(g)},
                                         {"name", name}, {"pc_name", name + "-pc"}, {"description", "desk of " + name},
                                         {"is_protected", "0"}, {"service_remote", "0"}, {"is_host_connected", online},
                                         {"password_remote", QString(64, QLatin1Char('c'))}});
        };
        if (g == 0)
            computer(online, QStringLiteral("alpha"), "1");
        if (g == 1)
            computer(QStringLiteral("500000002"), QStringLiteral("beta"), "0");
        groups.append(QJsonObject{{"owner", "70"}, {"id_group", QStringLiteral("g%1").arg(g)},
                                  {"name_group", QStringLiteral("Group %1").arg(g, 2, 10, QLatin1Char('0'))},
                                  {"computers", computers}});
    }
    return QJsonDocument(QJsonObject{{"groups", groups}}).toJson(QJsonDocument::Compact);
}

class AddressBookOfARealProgram : public ::testing::Test {
protected:
    void SetUp() override {
        const QString bin = qEnvironmentVariable("ZR_BUILD_BIN");
        Service = std::make_unique<LocalServiceProgram>(bin);
        ASSERT_TRUE(Service->started());
        const QJsonObject account{{"username", kOperatorName}, {"password", kOperatorPassword}, {"roles", "Admin"},
                                  {"id_user", "21"}, {"id_master_account", "70"}, {"ma_username", "master"},
                                  {"firstname", "Olga"}, {"lastname", "Oak"}};
        ASSERT_TRUE(Service->hook(QStringLiteral("accounts"),
                                  QJsonDocument(QJsonObject{{"accounts", QJsonArray{account}}}).toJson(QJsonDocument::Compact)));
        // The book's online computer: an installation at the service.
        const QString path = QSettings(Service->sconfFile(), QSettings::IniFormat).value(QStringLiteral("ServerWebSocket/path")).toString();
        Host = std::make_unique<ScriptedSignallingClient>(SignallingClientOptions{
            .url = QUrl(QStringLiteral("wss://127.0.0.1:%1%2").arg(Service->port()).arg(path)), .caFilePath = Service->caFile()});
        ASSERT_TRUE(Host->open()) << Host->errorText().toStdString();
        ASSERT_EQ(Host->login({.computerName = QStringLiteral("ALPHAPC")}).result, QStringLiteral("authorized"));
        ASSERT_TRUE(Service->hook(QStringLiteral("address_book"), BookFixture(Host->id())));
        Program = std::make_unique<Installation>(bin, *Service, QStringLiteral("book"));
        ASSERT_TRUE(Program->ready());
        StartAndWaitOnline();
    }

    void TearDown() override {
        if (HasFailure() && Program) {
            Program->screen().save(QStringLiteral("endtoend_address_book_%1.png").arg(::getpid()));
            std::printf("program log:\n%s\n", qPrintable(Program->programLog().right(8000)));
        }
        Program.reset();
        Host.reset();
        Service.reset();
    }

    // Starts the program and waits for it to be logged in at the service (online beside the scripted
    // installation) with its side buttons shown.
    void StartAndWaitOnline() {
        ASSERT_TRUE(Program->startProgram({QStringLiteral("-DEBUGMODE")}));
        const auto loggedIn = [&] {
            const std::vector<DeployedComputer> computers = Service->computers();
            return std::any_of(computers.begin(), computers.end(),
                               [&](const DeployedComputer& computer) { return computer.online && computer.id != Host->id(); });
        };
        ASSERT_TRUE(TwoInstallations::waitUntil(
            [&] {
                return (loggedIn() && Program->shownWidget(QStringLiteral("scGPCharGlyphButton_AddressBook"))) ||
                       !Program->running();
            },
            120s));
        ASSERT_TRUE(loggedIn()) << "the program did not log in at the service";
    }

    bool Shown(const QString& name, std::chrono::milliseconds timeout = 60s) {
        return TwoInstallations::waitUntil([&] { return Program->shownWidget(name).has_value(); }, timeout);
    }

    // The requests after `after` whose path ends with `tail`.
    QJsonArray Requests(const QString& tail, uint64_t after) { return Service->requests(tail, after); }
    int BookRequests(uint64_t after) {
        return int(Requests(QStringLiteral("/rest/api/groupslite"), after).size() +
                   Requests(QStringLiteral("/rest/api/computers"), after).size());
    }

    void LogIn() { ASSERT_TRUE(Program->logIn(kOperatorName, kOperatorPassword)); }

    // Replaces the search text with `text` and presses Enter in the box.
    void Search(const QString& text) {
        ASSERT_TRUE(Program->clickWidget(QStringLiteral("SearchBox_Computers")));
        ASSERT_TRUE(Program->press(QStringLiteral("ctrl+a")));
        ASSERT_TRUE(Program->press(QStringLiteral("BackSpace")));
        ASSERT_TRUE(Program->type(text));
        ASSERT_TRUE(Program->press(QStringLiteral("Return")));
    }

    // The view choice in the user database, as the settings store it ("Card|1"), read while the
    // program runs.
    QString StoredView() {
        try {
            RawDatabase database(QDir(Program->dataRoot()).filePath(QStringLiteral("user/zandrex_remote_db.s3db")));
            return database.Value(QStringLiteral("SELECT SValue || '|' || CAST(NValue AS INTEGER) FROM Configs WHERE Key = 'Listype'"));
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }

    std::optional<Installation::ShownWindow> Dialog(const QString& title) {
        for (const Installation::ShownWindow& window : Program->dialogs())
            if (window.titled(title))
                return window;
        return std::nullopt;
    }

    std::unique_ptr<LocalServiceProgram> Service;
    std::unique_ptr<ScriptedSignallingClient> Host;
    std::unique_ptr<Installation> Program;
};

TEST_F(AddressBookOfARealProgram, AUserOpensTheBookThroughTheLoginSearchesConnectsFromACardAndKeepsTheView) {
    // No operator yet: the button shows the login first, not the page.
    ASSERT_FALSE(Program->shownWidget(QStringLiteral("Page_Rubrica")));
    ASSERT_TRUE(Program->clickWidget(QStringLiteral("scGPCharGlyphButton_AddressBook")));
    ASSERT_TRUE(Shown(QStringLiteral("scGPButton_Login")));
    EXPECT_FALSE(Program->shownWidget(QStringLiteral("Page_Rubrica")));

    // The accepted login opens the page with one groups request, in the list view of a first start.
    // Not kept: the session's token alone must carry the connection below.
    const uint64_t login = Service->lastSequence();
    LogIn();
    ASSERT_TRUE(Shown(QStringLiteral("Page_Rubrica")));
    ASSERT_TRUE(TwoInstallations::waitUntil([&] { return !Requests(QStringLiteral("/rest/api/groupslite"), login).isEmpty(); }, 60s));
    ASSERT_TRUE(Shown(QStringLiteral("scListView_Groups")));
    EXPECT_FALSE(Program->shownWidget(QStringLiteral("FR_GroupItem_0")));

    // The card view: stored at once, and the book loaded again into cards.
    const uint64_t cards = Service->lastSequence();
    EXPECT_EQ(Requests(QStringLiteral("/rest/api/groupslite"), login).size(), 1);
    EXPECT_EQ(BookRequests(login), 1);
    ASSERT_TRUE(Program->clickWidget(QStringLiteral("scGPButton_Card")));
    ASSERT_TRUE(Shown(QStringLiteral("FR_GroupItem_0")));
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return StoredView() == QLatin1String("Card|1"); }, 30s)) << StoredView().toStdString();
    EXPECT_FALSE(Requests(QStringLiteral("/rest/api/groupslite"), cards).isEmpty());
    // The first group is selected by itself and its computer shows as a card.
    ASSERT_TRUE(Shown(QStringLiteral("FR_ComputerItem_0")));
    EXPECT_TRUE(Program->shownTexts(QStringLiteral("scGPLabel_NomeGruppo")).contains(QStringLiteral("Group 00")));
    EXPECT_TRUE(Program->shownTexts(QStringLiteral("scGPLabel_PcName")).contains(QStringLiteral("alpha-pc")));

    // Three characters: the filtered computers and groups, with the filter and both flags.
    uint64_t before = Service->lastSequence();
    Search(QStringLiteral("pha"));
    ASSERT_TRUE(TwoInstallations::waitUntil([&] { return !Requests(QStringLiteral("/rest/api/computers"), before).isEmpty(); }, 60s));
    const QString query = Requests(QStringLiteral("/rest/api/computers"), before)[0][QLatin1String("query")].toString();
    EXPECT_TRUE(query.startsWith(QLatin1String("filter="))) << query.toStdString();
    EXPECT_TRUE(query.contains(QLatin1String("&online=")) && query.contains(QLatin1String("&notindefgroup="))) << query.toStdString();
    ASSERT_TRUE(TwoInstallations::waitUntil(
        [&] { return Program->shownTexts(QStringLiteral("scGPLabel_NomeGruppo")) == QStringList{QStringLiteral("Group 00")}; }, 60s))
        << Program->shownTexts(QStringLiteral("scGPLabel_NomeGruppo")).join(QLatin1Char(',')).toStdString();

    // Two characters: a warning and nothing asked.
    before = Service->lastSequence();
    Search(QStringLiteral("al"));
    ASSERT_TRUE(TwoInstallations::waitUntil([&] { return Dialog(QStringLiteral("Warning")).has_value(); }, 30s));
    // (A dialog of the main window is listed under it and as a window of its own; its label may be
    // listed a moment after its window.)
    QStringList warned;
    TwoInstallations::waitUntil(
        [&] {
            warned = Program->shownTexts(QStringLiteral("MessageLabel"));
            warned.removeDuplicates();
            return !warned.isEmpty();
        },
        30s);
    EXPECT_EQ(warned, QStringList{QStringLiteral("Enter three or more characters")});
    ASSERT_TRUE(Program->clickWidget(QStringLiteral("OkButton")));
    ASSERT_TRUE(TwoInstallations::waitUntil([&] { return !Dialog(QStringLiteral("Warning")).has_value(); }, 30s));
    EXPECT_EQ(BookRequests(before), 0);

    // A double click on the online computer's card starts a connection to it.
    before = Service->lastSequence();
    ASSERT_TRUE(Program->clickWidget(QStringLiteral("FR_ComputerItem_0"), 1, 2));
    EXPECT_TRUE(Service->waitFor(QStringLiteral("request"), Host->id(), before, 60s).has_value())
        << "no connection request for the card's computer";
    const QJsonArray asked = Requests(QStringLiteral("whereisthehost"), before);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked[0][QLatin1String("text")].toString().contains(QStringLiteral("\"id_remote\":\"%1\"").arg(Host->id())));

    // The next start opens the book in the view chosen.
    Program->stopProgram();
    EXPECT_EQ(StoredView(), QStringLiteral("Card|1"));
    StartAndWaitOnline();
    ASSERT_TRUE(Program->clickWidget(QStringLiteral("scGPCharGlyphButton_AddressBook")));
    // The operator signs in again when the program did not keep the session.
    ASSERT_TRUE(TwoInstallations::waitUntil(
        [&] {
            return Program->shownWidget(QStringLiteral("Page_Rubrica")) || Program->shownWidget(QStringLiteral("scGPButton_Login"));
        },
        60s));
    if (!Program->shownWidget(QStringLiteral("Page_Rubrica")))
        LogIn();
    EXPECT_TRUE(Shown(QStringLiteral("FR_GroupItem_0")));
    EXPECT_FALSE(Program->shownWidget(QStringLiteral("scListView_Groups")));
}

}  // namespace
