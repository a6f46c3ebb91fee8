// The promotions as the user of a real installation meets them: the program on its own display,
// logged in at the local service program, which lists one promotion ("/_test/marketing"), is the
// content site its "SConf.ini" names and serves the promotion's page ("/_test/override"). The
// quarter of an hour before the display thread's first pass is passed on the program's clock
// (ZR_CLOCK_SHIFT_FILE). The page does what the service tells it: it asks "/promo/say" every
// 200 ms and writes each line of a new answer to the page's bridge object. Addresses the program
// opens reach an "xdg-open" of the test's, which writes them down.

#include "platform/network_online_state.h"
#include "tests/endtoend/installation.h"
#include "tests/endtoend/local_service_program.h"
#include "tests/endtoend/two_installations.h"
#include "tests/support/network_namespaces.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const QColor kPageColour(0x10, 0xA0, 0xF0);
const QString kOpening = QStringLiteral("[TPrimaryForm.ShowMarketingMessageForm] START");
// The pop-up is 500 x 300 with rounded corners: most of it shows the page.
constexpr qsizetype kPopUpPixels = 100000;

const QString kPage = QStringLiteral(
    "<!DOCTYPE html><html><head><title>offer</title></head>"
    "<body style=\"margin:0;height:100vh;background:#10a0f0\"><script>"
    "var said = '';"
    "setInterval(function () {"
    "  fetch('/promo/say', {cache: 'no-store'}).then(function (r) { return r.text(); }).then(function (text) {"
    "    if (text === said) return;"
    "    said = text;"
    "    text.split('\\n').forEach(function (line) {"
    "      if (line) chrome.webview.hostObjects.ZandrexBridge.ObjectMessage = line;"
    "    });"
    "  });"
    "}, 200);"
    "</script></body></html>");

class MarketingPopUpOfTheProgram : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef ZR_NO_WEB_POPUP
        GTEST_SKIP() << "the program was built without its browser engine (ZR_WEB_POPUP off)";
#endif
        const QString bin = qEnvironmentVariable("ZR_BUILD_BIN");
        // The program asks for promotions only on a machine that is on line: a network beyond
        // loopback. On one without (a build machine cut off from every network) the service and
        // the program go on two machines of the test's own network namespaces, linked to each
        // other.
        if (NetworkOnlineState::isConnected()) {
            Service = std::make_unique<LocalServiceProgram>(bin);
            ASSERT_TRUE(Service->started());
            Program = std::make_unique<Installation>(bin, *Service, QStringLiteral("promoted"));
        } else {
            if (const std::optional<std::string> why = NetworkNamespaces::unavailable())
                GTEST_SKIP() << "this machine is off line and cannot make network namespaces: " << *why;
            using Machine = NetworkNamespaces::Machine;
            Machines = std::make_unique<NetworkNamespaces>(NetworkNamespaces::Layout::Bridge);
            ASSERT_EQ(Machines->problem(), "");
            Service = std::make_unique<LocalServiceProgram>(
                bin, DeployedServer{Machines->runIn(Machine::Server), Machines->address(Machine::Server)});
            ASSERT_TRUE(Service->started());
            Program = std::make_unique<Installation>(bin, *Service, QStringLiteral("promoted"), Machines->runIn(Machine::A));
        }
        ASSERT_TRUE(Program->ready());
        ASSERT_TRUE(Tools.isValid());
        WriteOpener();
        ASSERT_TRUE(Serve(QStringLiteral("/"), "home"));
        ASSERT_TRUE(Serve(QStringLiteral("/promo/1"), kPage.toUtf8()));
        ASSERT_TRUE(Serve(QStringLiteral("/promo/say"), ""));
        const QJsonObject message{{"id", "1"},
                                  {"url", Site() + QStringLiteral("promo/1")},
                                  {"event_code", "JOBS"},
                                  {"enabled", "true"},
                                  {"receiver_type", "0"},
                                  {"occurrences", "1"},
                                  {"message_type", "1"},
                                  {"priority", "1"},
                                  {"dt_start_utc", "2020-01-01 00:00:00"},
                                  {"dt_end_utc", "2099-01-01 00:00:00"},
                                  {"scheduling", ""},
                                  {"version_remote_start", ""},
                                  {"version_remote_end", ""}};
        ASSERT_TRUE(Service->hook(QStringLiteral("marketing"),
                                  QJsonDocument(QJsonObject{{"marketing_notifications", QJsonArray{message}}}).toJson()));
    }

    void TearDown() override {
        if (HasFailure() && Program)
            std::printf("program log:\n%s\n", qPrintable(Program->programLog().right(12000)));
        Program.reset();
        Service.reset();
        Machines.reset();
    }

    QString Site() const { return QStringLiteral("https://%1:%2/").arg(Service->host()).arg(Service->port()); }
    QString OpenedFile() const { return Tools.filePath(QStringLiteral("opened.txt")); }

    // The desktop's opener as the bridge and the program start it: it writes down what it opens.
    void WriteOpener() {
        QFile opener(Tools.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + QFile::encodeName(OpenedFile()) + "'\n");
        opener.close();
        ASSERT_TRUE(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    }

    bool Serve(const QString& path, const QByteArray& body) {
        const QJsonObject override{{"verb", "GET"},
                                   {"path", path},
                                   {"body", QString::fromUtf8(body)},
                                   {"headers", QJsonArray{QJsonArray{"Content-Type", "text/html; charset=utf-8"},
                                                          QJsonArray{"Cache-Control", "no-store"}}}};
        return Service->hook(QStringLiteral("override"), QJsonDocument(override).toJson()).has_value();
    }

    // Runs the program once so that it makes its databases, sets the promotion switch as the
    // settings page stores it, and starts it again with its clock under the test's hand. Empty
    // when the program is logged in again; else what failed.
    std::string StartWithPromotionSwitch(bool on) {
        if (std::string failed = StartAndAwaitLogin({}); !failed.empty())
            return failed;
        Program->stopProgram();
        if (!Program->setUserSetting(QStringLiteral("PromoNotifications"), on ? QStringLiteral("1") : QStringLiteral("0")))
            return "the promotion switch could not be set";
        return StartAndAwaitLogin({{"ZR_CLOCK_SHIFT_FILE", ShiftFile().toStdString()},
                                   {"PATH", Tools.path().toStdString() + ":" + qgetenv("PATH").toStdString()}});
    }

    // This run has logged in once its log, which keeps the earlier runs' lines, shows one login
    // more than before it started; the computer's id is the one that came on line with the first.
    std::string StartAndAwaitLogin(const std::map<std::string, std::string>& environment) {
        const auto logins = [&] { return Program->programLog().count(QStringLiteral("[updateAppState]: Connected")); };
        const qsizetype loginsBefore = logins();
        QSet<QString> before;
        for (const DeployedComputer& computer : Service->computers())
            if (computer.online)
                before.insert(computer.id);
        if (!Program->startProgram({QStringLiteral("-DEBUGMODE")}, environment))
            return "the program did not start";
        const bool online = TwoInstallations::waitUntil(
            [&] {
                if (Id.isEmpty())
                    for (const DeployedComputer& computer : Service->computers())
                        if (computer.online && !before.contains(computer.id))
                            Id = computer.id;
                return (!Id.isEmpty() && logins() > loginsBefore) || !Program->running();
            },
            120s);
        return online && Program->running() ? std::string() : "the program did not log in at the service";
    }

    QString ShiftFile() const { return Tools.filePath(QStringLiteral("clock-shift-ms")); }

    // The program's clock moves on by `minutes` from where the test left it.
    void PassMinutes(int minutes) {
        FShift += std::chrono::minutes(minutes);
        QFile file(ShiftFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::number(qint64(FShift.count())));
    }

    bool LogShows(const QString& text, std::chrono::milliseconds timeout = 60s) const {
        return TwoInstallations::waitUntil([&] { return Program->programLog().contains(text); }, timeout);
    }

    // The list fetched and published, then the quarter of an hour passed: the display thread's
    // first pass has run once the log says so.
    void FirstDisplayPass() {
        ASSERT_TRUE(LogShows(QStringLiteral("[TTHGetPromoNotifications.GetMarketingMessageList] END with 1 messages")))
            << "the promotion list was not fetched";
        PassMinutes(16);
        ASSERT_TRUE(LogShows(QStringLiteral("[TTHShowPromoNotifications.Execute] pass 1 done")));
    }

    // The page on the screen, as the user sees it: the pop-up's own widget is drawn by the
    // browser engine's process, so its pixels tell that it shows.
    qsizetype PagePixels() const { return PixelsNear(Program->screen(), kPageColour, 6); }
    bool ShadowShown() const { return Program->shownWidget(QStringLiteral("ShadowForm")).has_value(); }
    bool PopUpShown() const { return ShadowShown() && PagePixels() >= kPopUpPixels; }
    QStringList Opened() const {
        QFile file(OpenedFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Whether the service was asked for the promotion's page.
    bool PageAsked() const {
        for (const QJsonValue entry : Service->journal())
            if (entry.toObject().value(QStringLiteral("kind")).toString() == QLatin1String("request") &&
                entry.toObject().value(QStringLiteral("path")).toString() == QLatin1String("/promo/1"))
                return true;
        return false;
    }

    std::unique_ptr<NetworkNamespaces> Machines;
    std::unique_ptr<LocalServiceProgram> Service;
    std::unique_ptr<Installation> Program;
    QTemporaryDir Tools;
    QString Id;
    std::chrono::milliseconds FShift{0};
};

// Switch on, window shown, a fresh installation (no history of being controlled): the pop-up
// shows the served page over its shadow. A link the page writes reaches the user's browser with
// the device's guid and id, the pop-up staying; an address of the program or a local file is
// not opened; "close" closes pop-up and shadow.
TEST_F(MarketingPopUpOfTheProgram, ThePopUpShowsTheServedPageOpensItsLinkAndClosesWhenThePageSaysSo) {
    ASSERT_EQ(StartWithPromotionSwitch(true), "");
    FirstDisplayPass();
    EXPECT_TRUE(Program->programLog().contains(kOpening));
    qsizetype mostPixels = 0;
    bool shadowSeen = false;
    const bool shown = TwoInstallations::waitUntil(
        [&] {
            mostPixels = std::max(mostPixels, PagePixels());
            shadowSeen = shadowSeen || ShadowShown();
            return PopUpShown();
        },
        60s);
    // On the screen, for the reviewer: the window under its shadow and the pop-up over them.
    const QString pictures = QDir::temp().filePath(QStringLiteral("zr_dialog_pictures"));
    QDir().mkpath(pictures);
    EXPECT_TRUE(Program->screen().save(QDir(pictures).filePath(QStringLiteral("marketing_pop_up_program.png")), "PNG"));
    ASSERT_TRUE(shown) << "most page pixels seen: " << mostPixels << ", shadow seen " << shadowSeen;
    EXPECT_TRUE(PageAsked());

    const QString link = Site() + QStringLiteral("offer?ref=popup");
    ASSERT_TRUE(Serve(QStringLiteral("/promo/say"), "file:///etc/passwd\nzandrexremote://connect?id=987654321\n" + link.toUtf8()));
    ASSERT_TRUE(TwoInstallations::waitUntil([&] { return !Opened().isEmpty(); }, 30s)) << "nothing was opened";
    const QStringList opened = Opened();
    ASSERT_EQ(opened.size(), 1) << opened.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(link) +
                                   QStringLiteral("&guid=[^&?]+&id=") + Id + QStringLiteral("$"))
                    .match(opened.first())
                    .hasMatch())
        << opened.first().toStdString();
    EXPECT_TRUE(PopUpShown()) << "the pop-up went with its link";

    ASSERT_TRUE(Serve(QStringLiteral("/promo/say"), "close"));
    EXPECT_TRUE(TwoInstallations::waitUntil(
        [&] { return !ShadowShown() && PagePixels() == 0; },
        30s))
        << "page pixels: " << PagePixels();
    EXPECT_EQ(Opened().size(), 1) << "\"close\" was opened as an address";
}

// The same installation with the promotion switch off: the display thread's pass shows nothing
// and never asks for the page.
TEST_F(MarketingPopUpOfTheProgram, WithThePromotionSwitchOffNothingAppears) {
    ASSERT_EQ(StartWithPromotionSwitch(false), "");
    FirstDisplayPass();
    // The pass opens its pop-up before it ends: none was opened.
    EXPECT_FALSE(Program->programLog().contains(kOpening));
    EXPECT_FALSE(ShadowShown());
    EXPECT_EQ(PagePixels(), 0);
    EXPECT_FALSE(PageAsked());
}

}  // namespace
