// The start-up's use of console links: the first start keeps the first link's target; a second
// start wakes the running instance and hands it every valid link in argument order; each dropped
// link leaves its routine's line in the program log.

#include "companions/console/console_hand_over.h"
#include "foundation/global_vars.h"
#include "tests/companions/console/console_link_encoder.h"
#include "tests/support/manual_clock.h"
#include "tests/support/program_log_capture.h"

#include <gtest/gtest.h>

namespace {

using namespace ConsoleLinkEncoder;

class ConsoleHandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        GV_AutoConnectID = QString();
        GV_AutoConnectPassword = QString();
        GV_ConsolePassword = QString();
    }
    QDateTime now() const { return clock.currentDateTime(); }
    QString valid(const QString& id, const QString& password) const { return Link(now().addSecs(600), id, password); }
    QString expired() const { return Link(now().addSecs(-60), "111111111", "old"); }

    // Parts that record what a second start sends instead of sending it.
    ConsoleHandOverParts recording(const QStringList& arguments) {
        return {.arguments = arguments,
                .findInstance = [this] { return instance; },
                .bridgePid = [this] { return bridge; },
                .bridgeCommandLine = [this](int64_t) { return bridgeLine; },
                .sendWakeUp = [this](int64_t pid) { sent << QStringLiteral("WAKEUPNEO %1").arg(pid); return true; },
                .sendConnect = [this](int64_t pid, const QString& id, const QString& password) {
                    sent << QStringLiteral("CONNTOHOST %1 %2 %3").arg(pid).arg(id, password);
                    return true;
                },
                .ownPid = 500};
    }

    ManualClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0), Qt::UTC).toLocalTime()};
    ProgramLogCapture log;
    int32_t instance = -1;
    uint32_t bridge = 0;
    QString bridgeLine;
    QStringList sent;
};

TEST_F(ConsoleHandOverTest, FirstStartKeepsOnlyTheFirstLinkArgument) {
    CheckCMDFromConsole({"-DEBUGMODE", valid("123456789", " pw1 "), valid("987654321", "pw2")});
    EXPECT_EQ(GV_AutoConnectID.get(), "123456789");
    EXPECT_EQ(GV_AutoConnectPassword.get(), "pw1");
    EXPECT_EQ(GV_ConsolePassword.get(), "pw1");

    SetUp();
    // The first link is looked at alone, even when it is dropped.
    CheckCMDFromConsole({valid("123 45678", "pw1"), valid("987654321", "pw2")});
    EXPECT_EQ(GV_AutoConnectID.get(), QString());
    CheckCMDFromConsole({"zandrexremote://AAAA"});
    CheckCMDFromConsole({valid("123456789", "")});
    EXPECT_EQ(GV_AutoConnectID.get(), "123456789");
    EXPECT_EQ(GV_AutoConnectPassword.get(), QString());

    const QString text = log.text();
    EXPECT_TRUE(text.contains("[GF_CheckCMDFromConsole] inside if WF_IsUACEnabled invalid id 123 45678"));
    EXPECT_TRUE(text.contains("[GF_CheckCMDFromConsole] inside if WF_IsUACEnabled String validity expired 30/12/1899 00:00"));
}

TEST_F(ConsoleHandOverTest, SecondStartAsSystemHandsOverEveryValidLinkInOrder) {
    const struct Row {
        const char* name;
        int32_t instance;
        bool result;
        bool failed;
        QStringList sent;
    } rows[] = {
        {"instance found", 4242, true, false,
         {"WAKEUPNEO 4242", "CONNTOHOST 4242 123456789 pw1", "CONNTOHOST 4242 987654321 "}},
        {"no instance", -1, false, false, {}},
        {"search failed", -2, false, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sent.clear();
        instance = row.instance;
        bool failed = !row.failed;
        const QStringList arguments{valid("123456789", "pw1"), expired(), "-x", valid("12345678a", "pw"), valid("987654321", "")};
        EXPECT_EQ(WakeUpandStartRemoteSessionAsSystem(failed, recording(arguments)), row.result);
        EXPECT_EQ(failed, row.failed);
        EXPECT_EQ(sent, row.sent);
    }
    const QString text = log.text();
    const QString prefix = "[UN_GlogalFunctions.GF_WakeUpandStartRemoteSessionAsSystem] system inside if WF_IsUACEnabled ";
    EXPECT_TRUE(text.contains(prefix + "String validity expired: " + now().addSecs(-60).toString("dd/MM/yyyy hh:mm")));
    EXPECT_TRUE(text.contains(prefix + "invalid id: 12345678a"));
    EXPECT_TRUE(text.contains("[UN_GlogalFunctions.GF_WakeUpandStartRemoteSessionAsSystem] - Application,terminate "));
}

TEST_F(ConsoleHandOverTest, SecondStartAsUserFindsTheInstanceThroughTheBridgeCommandLine) {
    const struct Row {
        const char* name;
        uint32_t bridge;
        const char* commandLine;
        bool result;
        bool failed;
        QStringList sent;
    } rows[] = {
        {"bridge names the instance", 77, "/opt/zr/zrfgpb -language=en -pid=4242 -x", true, false,
         {"WAKEUPNEO 4242", "CONNTOHOST 4242 123456789 pw1"}},
        {"the last -pid piece counts", 77, "-pid=1 -name=a -pid=4343", true, false,
         {"WAKEUPNEO 4343", "CONNTOHOST 4343 123456789 pw1"}},
        {"no bridge", 0, "-pid=4242", false, false, {}},
        {"bridge without answer", 77, "", false, false, {}},
        {"no -pid piece", 77, "-language=en", false, false, {}},
        {"own process", 77, "-pid=500", false, false, {}},
        {"unreadable pid", 77, "-pid=12ab", false, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sent.clear();
        bridge = row.bridge;
        bridgeLine = QString::fromLatin1(row.commandLine);
        bool failed = !row.failed;
        EXPECT_EQ(WakeUpandStartRemoteSessionAsUser(failed, recording({valid("123456789", "pw1"), expired()})), row.result);
        EXPECT_EQ(failed, row.failed);
        EXPECT_EQ(sent, row.sent);
    }
    const QString text = log.text();
    EXPECT_TRUE(text.contains("[UN_GlogalFunctions.GF_WakeUpandStartRemoteSessionAsUser] not system inside if "
                              "WF_IsUACEnabled String validity expired: "));
    EXPECT_TRUE(text.contains("[UN_GlogalFunctions.GF_WakeUpandStartRemoteSessionAsUser] EX '12ab' is not a valid integer value"));
}

// With no link among the arguments the running instance is only woken.
TEST_F(ConsoleHandOverTest, SecondStartWithoutLinksOnlyWakes) {
    instance = 31;
    bool failed = true;
    EXPECT_TRUE(WakeUpandStartRemoteSessionAsSystem(failed, recording({"-DEBUGMODE"})));
    EXPECT_FALSE(failed);
    EXPECT_EQ(sent, QStringList{"WAKEUPNEO 31"});
}

}  // namespace
