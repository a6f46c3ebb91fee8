#include "tests/endtoend/two_installations.h"
#include "tests/ui/qr_decoder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

QJsonObject JsonOf(const QJsonObject& entry) {
    return QJsonDocument::fromJson(entry.value(QStringLiteral("text")).toString().toUtf8()).object();
}

QString Text(const QJsonObject& object, const char* key) { return object.value(QLatin1String(key)).toString(); }

// Desktop viewers running for that host, wherever started: the controller starts one at the press
// of CONNECT, before the service has said whether the host may be reached.
int ViewerProcessesFor(const QString& hostId) {
    int running = 0;
    const QByteArray wanted = "-idhost=" + hostId.toUtf8();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        if (!arguments.isEmpty() && arguments.front().endsWith("ZandrexDesktopViewer") && arguments.contains(wanted))
            ++running;
    }
    return running;
}

// The steps of one connection as the service's journal shows them, each named once, in the order
// of its first entry: the controller's where-is-host, its "init" passed on to the host (only a
// grant lets it through), the host's "offer" and candidates, the viewer's "answer" and
// candidates (they come from the controller's link), and the viewer's controlconnecthost.
std::vector<std::string> ConnectionSteps(const QJsonArray& journal, const QString& host, const QString& controller) {
    std::map<int64_t, std::string> steps;
    std::set<std::string> seen;
    const auto note = [&](const QJsonObject& entry, const std::string& step) {
        if (seen.insert(step).second)
            steps[entry.value(QStringLiteral("sequence")).toInteger()] = step;
    };
    for (const QJsonValue& value : journal) {
        const QJsonObject entry = value.toObject();
        const QString kind = Text(entry, "kind");
        const QJsonObject body = JsonOf(entry);
        const QString path = Text(entry, "path");
        if (kind == QLatin1String("request") && path == QLatin1String("/api/computers/whereisthehost") &&
            Text(body, "id_remote") == host)
            note(entry, "where-is-host");
        else if (kind == QLatin1String("request") && path == QLatin1String("/api/computers/controlconnecthost") &&
                 Text(body, "target_host_id") == host)
            note(entry, "controlconnecthost");
        else if (kind == QLatin1String("out") && Text(entry, "peer") == host && Text(body, "from") == controller &&
                 Text(body, "type") == QLatin1String("init"))
            note(entry, "init");
        else if (kind == QLatin1String("in") && Text(entry, "peer") == host && Text(body, "to") == controller)
            note(entry, "host " + Text(body, "type").toStdString());
        else if (kind == QLatin1String("in") && Text(entry, "peer") == controller && Text(body, "to") == host &&
                 Text(body, "type") != QLatin1String("init"))
            note(entry, "viewer " + Text(body, "type").toStdString());
    }
    std::vector<std::string> ordered;
    for (const auto& [sequence, step] : steps)
        ordered.push_back(step);
    return ordered;
}

// One service for every case of the program: each case lays out two fresh installations.
class ConnectThroughService : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Service = new LocalServiceProgram(qEnvironmentVariable("ZR_BUILD_BIN")); }
    static void TearDownTestSuite() {
        delete Service;
        Service = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(Service->started());
        Pair = std::make_unique<TwoInstallations>(qEnvironmentVariable("ZR_BUILD_BIN"), *Service);
        const std::string problem = Pair->start(HostSettings());
        ASSERT_EQ(problem, "");
        ASSERT_TRUE(Pair->paintHostScreen());
        JournalStart = Service->lastSequence();
    }
    void TearDown() override {
        if (HasFailure() && Pair)
            Report();
        Pair.reset();
    }
    // The host user's settings a case needs.
    virtual TwoInstallations::Settings HostSettings() const { return {}; }
    // What the controller's user saw and both programs logged.
    void Report() {
        // Beside the test's other output, named by this run.
        Pair->controller().screen().save(QStringLiteral("endtoend_controller_%1.png").arg(::getpid()));
        for (const Installation::ShownWindow& window : Pair->controller().shownWindows())
            std::printf("controller window: %s (process %u)\n", qPrintable(window.title), window.processId);
        std::printf("controller log:\n%s\n", qPrintable(Pair->controller().programLog().right(6000)));
        std::printf("host log:\n%s\n", qPrintable(Pair->host().programLog().right(6000)));
    }

    // The controller connected to the host as its user does, and the viewer showing the host's screen.
    void ConnectAndSeeTheHost() {
        ASSERT_TRUE(Pair->connectFromController(Pair->hostId(), Pair->hostPassword()));
        ASSERT_TRUE(TwoInstallations::waitUntil([&] { return Pair->controllerShowsViewer(); }, 60s));
        ASSERT_TRUE(TwoInstallations::waitUntil([&] { return Pair->controllerShowsHostColour(); }, 60s));
        // The picture may show before the viewer's controlconnecthost request reaches the service.
        ASSERT_TRUE(TwoInstallations::waitUntil(
            [&] { return !Service->requests(QStringLiteral("/controlconnecthost"), JournalStart).isEmpty(); }, 30s));
    }

    static LocalServiceProgram* Service;
    std::unique_ptr<TwoInstallations> Pair;
    uint64_t JournalStart = 0;
};

LocalServiceProgram* ConnectThroughService::Service = nullptr;

TEST_F(ConnectThroughService, TheControllerFindsTheHostAndItsViewerShowsTheHostsScreen) {
    ConnectAndSeeTheHost();
    const std::vector<std::string> expected{"where-is-host", "init",           "host offer",        "host candidate",
                                            "viewer answer", "viewer candidate", "controlconnecthost"};
    std::vector<std::string> steps;
    EXPECT_TRUE(TwoInstallations::waitUntil(
        [&] { return (steps = ConnectionSteps(Service->journal(JournalStart), Pair->hostId(), Pair->controllerId())) == expected; },
        30s))
        << ::testing::PrintToString(steps);
    // Nothing of the connection was refused on the way.
    for (const QJsonValue& entry : Service->journal(JournalStart))
        EXPECT_NE(Text(entry.toObject(), "kind"), QStringLiteral("dropped")) << Text(entry.toObject(), "note").toStdString();
}

// A host whose screen does not change for a minute: the viewer keeps showing its picture the
// whole time, never "Screencast problem. Trying to reconnect..." nor any other state's screen in
// its place, and the host sees one session, not a reconnection. The still screen's repeats run
// on the library's own steady clock, which no test replaces: the minute passes for real.
TEST_F(ConnectThroughService, AStillHostStaysShownForAMinuteWithoutAFreezeOrAReconnection) {
    ConnectAndSeeTheHost();
    const auto until = std::chrono::steady_clock::now() + 60s;
    int looks = 0, hidden = 0;
    while (std::chrono::steady_clock::now() < until) {
        ++looks;
        if (!Pair->controllerShowsHostColour()) {
            ++hidden;
            Pair->controller().screen().save(QStringLiteral("endtoend_still_hidden_%1.png").arg(::getpid()));
        }
        // Samples of the picture, more often than any state's screen would last.
        std::this_thread::sleep_for(500ms);
    }
    EXPECT_EQ(hidden, 0) << "of " << looks << " looks at the viewer";
    EXPECT_EQ(Pair->host().programLog().count(QStringLiteral("[Session] start: controller")), 1);
}

// Whether the web API did what was asked: its answer says "ok" (a refusal is an empty object).
bool Done(const LocalServiceProgram::Answer& answer) {
    return answer.status == 200 && Text(QJsonDocument::fromJson(answer.body).object(), "result") == QLatin1String("ok");
}

// Whether the service issued session `id` (a note on it is taken), asked as an operator would.
bool SessionIssued(const LocalServiceProgram& service, const QString& id) {
    const QByteArray account = R"({"accounts":[{"username":"notes@example.test","password":"pw-notes","id_master_account":"7"}]})";
    if (!service.hook(QStringLiteral("accounts"), account))
        return false;
    const QString token = QJsonDocument::fromJson(service.request(QStringLiteral("/rest/api/oauth/clogin"),
                                                                  R"({"username":"notes@example.test","password":"pw-notes"})")
                                                      .body)
                              .object()
                              .value(QStringLiteral("access_token"))
                              .toString();
    const QJsonObject note{{QStringLiteral("id_session"), id}, {QStringLiteral("note"), QStringLiteral("seen")},
                           {QStringLiteral("hide_customer"), QStringLiteral("0")}};
    return !token.isEmpty() && Done(service.request(QStringLiteral("/rest/api/notes"), QJsonDocument(note).toJson(QJsonDocument::Compact),
                                                    {QStringLiteral("Authorization: Bearer ") + token}));
}

TEST_F(ConnectThroughService, ClosingTheViewerEndsTheHostsSessionAndTheServiceRecord) {
    ConnectAndSeeTheHost();
    const uint64_t connected = Service->lastSequence();
    ASSERT_TRUE(Pair->closeViewer());
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return !Pair->controllerShowsViewer(); }, 30s));
    // The host's list of controllers loses its only one.
    EXPECT_TRUE(TwoInstallations::waitUntil(
        [&] { return Pair->host().programLog().contains(QStringLiteral("[DeleteControlFromListBox] ") + Pair->controllerId()); },
        30s));
    // And its log says who ended the session.
    EXPECT_TRUE(TwoInstallations::waitUntil(
        [&] {
            return Pair->host().programLog().contains(QRegularExpression(
                QStringLiteral("\\[Session\\] end: controller [0-9 ]+( \\([^)]*\\))? after \\d+:\\d\\d:\\d\\d, ended by the controller")));
        },
        30s))
        << Pair->host().programLog().right(3000).toStdString();

    const std::optional<QJsonObject> disconnect =
        Service->waitFor(QStringLiteral("request"), QStringLiteral("\"target_host_id\""), connected, 30s);
    ASSERT_TRUE(disconnect.has_value());
    EXPECT_EQ(Text(*disconnect, "path"), QStringLiteral("/api/controldisconnecthost"));
    const QJsonObject body = JsonOf(*disconnect);
    EXPECT_EQ(Text(body, "target_host_id"), Pair->hostId());
    EXPECT_EQ(Text(body, "id_remote"), Pair->controllerId());
    // The session is one the service issued at controlconnecthost, and that request closed it:
    // the same request again finds no open session.
    EXPECT_TRUE(SessionIssued(*Service, Text(body, "session_id"))) << Text(body, "session_id").toStdString();
    EXPECT_FALSE(Done(Service->request(QStringLiteral("/api/controldisconnecthost"),
                                       disconnect->value(QStringLiteral("text")).toString().toUtf8())));
}

// The host's user ends the session from the list of connected controllers: both programs' logs
// hold the session's start (who, from where) and its end (how long, why).
TEST_F(ConnectThroughService, EndingTheSessionOnTheHostLogsItsStartAndEndOnBothSides) {
    ConnectAndSeeTheHost();
    Installation& host = Pair->host();
    const QString controller = Pair->controllerId();
    const QString hostId = Pair->hostId();
    const auto grouped = [](const QString& id) {
        QString text;
        for (qsizetype i = 0; i < id.size(); i += 3)
            text += (i ? QStringLiteral(" ") : QString()) + id.mid(i, 3);
        return text;
    };
    const QRegularExpression hostStart(QStringLiteral("\\[Session\\] start: controller %1( \\([^)]*\\))? from \\S+")
                                           .arg(QRegularExpression::escape(grouped(controller))));
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return host.programLog().contains(hostStart); }, 30s));
    const QRegularExpression controllerStart(QStringLiteral("\\[Session\\] start: host %1( \\([^)]*\\))? from \\S+")
                                                 .arg(QRegularExpression::escape(grouped(hostId))));
    // Each side writes its own line when its own session starts: the controller's may come later.
    EXPECT_TRUE(
        TwoInstallations::waitUntil([&] { return Pair->controller().programLog().contains(controllerStart); }, 30s));

    // The host's user, back at their own screen: the controller's entry in the list, its menu's
    // "Close Connection", and Yes.
    Pair->uncoverHostScreen();
    ASSERT_TRUE(host.clickWidget(QStringLiteral("FR_LastConnControlItem_") + controller, 3));
    ASSERT_TRUE(host.clickWidget(QStringLiteral("CloseConnection1")));
    ASSERT_TRUE(host.clickWidget(QStringLiteral("OkButton")));
    const QRegularExpression hostEnd(
        QStringLiteral("\\[Session\\] end: controller %1( \\([^)]*\\))? after \\d+:\\d\\d:\\d\\d, ended on this computer")
            .arg(QRegularExpression::escape(grouped(controller))));
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return host.programLog().contains(hostEnd); }, 30s));

    // The controller's user closes the viewer that shows the session ended.
    ASSERT_TRUE(Pair->closeViewer());
    const QRegularExpression controllerEnd(
        QStringLiteral("\\[Session\\] end: host %1( \\([^)]*\\))? after \\d+:\\d\\d:\\d\\d, the desktop viewer was closed")
            .arg(QRegularExpression::escape(grouped(hostId))));
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return Pair->controller().programLog().contains(controllerEnd); }, 30s));
}

// The cases where the connection does not come about: each ends with what the controller's user
// is told, and with the reason in the controller's log or the service's journal.
TEST_F(ConnectThroughService, AWrongPasswordIsRefusedByTheService) {
    ASSERT_TRUE(Pair->connectFromController(Pair->hostId(), Pair->hostPassword() + QStringLiteral("x")));
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return Pair->controllerShowsDialog(QStringLiteral("Warning")); }, 30s));
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return Pair->controller().programLog().contains(QStringLiteral("HNOTF")); }, 30s));
    EXPECT_FALSE(Pair->controllerShowsViewer());
    // The viewer started at the press has gone with the attempt.
    EXPECT_TRUE(Pair->controller().programLog().contains(QStringLiteral("viewer prepared for")));
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return ViewerProcessesFor(Pair->hostId()) == 0; }, 30s));
}

TEST_F(ConnectThroughService, AHostThatStoppedIsNotFound) {
    ASSERT_TRUE(Pair->stopHost());
    const uint64_t stopped = Service->lastSequence();
    ASSERT_TRUE(Pair->connectFromController(Pair->hostId(), Pair->hostPassword()));
    EXPECT_TRUE(Service->waitFor(QStringLiteral("out"), QStringLiteral("IDNOTFOUND"), stopped, 30s).has_value());
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return Pair->controllerShowsDialog(QStringLiteral("Warning")); }, 30s));
    EXPECT_FALSE(Pair->controllerShowsViewer());
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return ViewerProcessesFor(Pair->hostId()) == 0; }, 30s));
}

// The host asks its user before it admits a controller.
class ConnectToAHostThatAsks : public ConnectThroughService {
protected:
    TwoInstallations::Settings HostSettings() const override { return {{QStringLiteral("NeedAuthToConn"), QStringLiteral("1")}}; }
};

TEST_F(ConnectToAHostThatAsks, ARefusedPromptIsNotAllowed) {
    ASSERT_TRUE(Pair->connectFromController(Pair->hostId(), Pair->hostPassword()));
    std::optional<Installation::ShownWindow> prompt;
    ASSERT_TRUE(TwoInstallations::waitUntil([&] { return (prompt = Pair->hostDialog()).has_value(); }, 30s));
    // The host's user refuses it from the keyboard.
    ASSERT_TRUE(Pair->host().focus(*prompt));
    ASSERT_TRUE(Pair->host().press(QStringLiteral("Escape")));
    EXPECT_TRUE(Service->waitFor(QStringLiteral("in"), QStringLiteral("\"notallowed\""), JournalStart, 30s).has_value());
    EXPECT_TRUE(TwoInstallations::waitUntil(
        [&] { return Pair->controller().programLog().contains(QStringLiteral("IDIPNOTALLOWED  received")); }, 30s));
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return Pair->controllerShowsDialog(QStringLiteral("Warning")); }, 30s));
    EXPECT_FALSE(Pair->controllerShowsViewer());
}

// The host's owner turned on two-factor login for it: the controller's user is asked for the
// code of the moment, and with it connects.
TEST_F(ConnectThroughService, AHostWithTwoFactorLoginConnectsWithTheCodeOfTheMoment) {
    const QByteArray secret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
    const QJsonObject mfa{{QStringLiteral("id"), Pair->hostId()}, {QStringLiteral("secret"), QString::fromLatin1(secret)}};
    ASSERT_TRUE(Service->hook(QStringLiteral("host_mfa"), QJsonDocument(mfa).toJson(QJsonDocument::Compact)));
    ASSERT_TRUE(Pair->connectFromController(Pair->hostId(), Pair->hostPassword()));
    std::optional<Installation::ShownWindow> question;
    ASSERT_TRUE(TwoInstallations::waitUntil([&] { return (question = Pair->controllerDialog()).has_value(); }, 30s));
    EXPECT_TRUE(question->titled(QStringLiteral("Two-factor authentication"))) << question->title.toStdString();
    const std::optional<QByteArray> answer = Service->hook(QStringLiteral("totp"), R"({"secret":")" + secret + R"("})");
    ASSERT_TRUE(answer.has_value());
    const QString code = Text(QJsonDocument::fromJson(*answer).object(), "code");
    ASSERT_EQ(code.size(), 6) << answer->toStdString();
    ASSERT_TRUE(Pair->controller().focus(*question));
    ASSERT_TRUE(Pair->controller().type(code));
    ASSERT_TRUE(Pair->controller().press(QStringLiteral("Return")));
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return Pair->controllerShowsViewer(); }, 60s));
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return Pair->controllerShowsHostColour(); }, 60s));
}

// A user switches two-factor login on in the settings (the controller's installation: the host's
// screen is covered by its colour): the dialog's QR code, read off the screen as an authenticator
// reads it, gives the secret whose code of the moment the user types; the program reports
// success, and where-is-host for this computer with its password now asks for a code.
TEST_F(ConnectThroughService, AUserSwitchesTwoFactorLoginOnWithTheCodeOfTheQrCode) {
    Installation& user = Pair->controller();
    std::optional<Installation::ShownWindow> window = user.mainWindow();
    ASSERT_TRUE(window.has_value());
    ASSERT_TRUE(user.focus(*window));
    // The settings, their security section and its two-factor switch, where the program drew them.
    ASSERT_TRUE(user.clickWidget(QStringLiteral("scGPCharGlyphButton_Options")));
    ASSERT_TRUE(user.clickWidget(QStringLiteral("scGPCharGlyphButton_Security")));
    ASSERT_TRUE(user.clickWidget(QStringLiteral("scGPToggleSwitch_Enable2FA")));
    std::optional<Installation::ShownWindow> dialog;
    ASSERT_TRUE(TwoInstallations::waitUntil([&] { return (dialog = Pair->controllerDialog()).has_value(); }, 30s));
    EXPECT_TRUE(dialog->titled(QStringLiteral("Two-factor authentication"))) << dialog->title.toStdString();

    QStringList decoded;
    ASSERT_TRUE(TwoInstallations::waitUntil([&] { return (decoded = DecodeQrCodes(user.screen())).size() == 1; }, 30s));
    const QString secret = QUrlQuery(QUrl(decoded.first())).queryItemValue(QStringLiteral("secret"));
    ASSERT_FALSE(secret.isEmpty()) << decoded.first().toStdString();
    const std::optional<QByteArray> answer = Service->hook(QStringLiteral("totp"), R"({"secret":")" + secret.toLatin1() + R"("})");
    ASSERT_TRUE(answer.has_value());
    const QString code = Text(QJsonDocument::fromJson(*answer).object(), "code");
    ASSERT_EQ(code.size(), 6) << answer->toStdString();
    ASSERT_TRUE(user.focus(*dialog));
    ASSERT_TRUE(user.type(code));
    ASSERT_TRUE(user.press(QStringLiteral("Return")));
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return Pair->controllerShowsDialog(QStringLiteral("Success")); }, 60s));

    QString password;
    for (const DeployedComputer& computer : Service->computers())
        if (computer.id == Pair->controllerId())
            password = computer.password;
    const QJsonObject ask{{QStringLiteral("id_remote"), Pair->controllerId()}, {QStringLiteral("password_remote"), password},
                          {QStringLiteral("id_computer"), QString()}, {QStringLiteral("hashed_password"), QStringLiteral("0")},
                          {QStringLiteral("token"), QString()}};
    const LocalServiceProgram::Answer where =
        Service->request(QStringLiteral("/api/computers/whereisthehost"), QJsonDocument(ask).toJson(QJsonDocument::Compact));
    EXPECT_EQ(Text(QJsonDocument::fromJson(where.body).object(), "err"), QStringLiteral("MFA_REQUIRED")) << where.body.toStdString();
}

}  // namespace
