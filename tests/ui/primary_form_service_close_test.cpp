// A service-started instance's close, with the pipe bridge played by the companion stand-in
// registered on the program's pipe server: the window only hides, and the bridge gets the balloon.

#include "companions/companion_message_ports.h"
#include "foundation/global_vars.h"
#include "tests/companions/companion_messages_fixture.h"
#include "ui/primary_form.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

class PrimaryFormServiceClose : public CompanionMessagesFixture {
protected:
    void TearDown() override {
        GV_StartedAsService = false;
        GV_AppTerminating = false;
        CompanionMessagesFixture::TearDown();
    }
};

TEST_F(PrimaryFormServiceClose, TheWindowOnlyHidesAndTheBridgeShowsTheBalloon) {
    CompanionProcess& bridge = startCompanion(TCT_CLIPIPE);
    CompanionMessagePortsSlot::install({.WindowsNotificationsOn = [] { return true; }});
    GV_PipeBridgeStarted = 777;
    GV_StartedAsService = true;
    GV_AppTerminating = false;
    int ends = 0;
    TPrimaryForm window;
    window.setCloseSeams({.endProcess = [&] { ++ends; }});
    window.show();

    EXPECT_FALSE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(ends, 0);
    ASSERT_TRUE(bridge.waitForReceived([](const QStringList& lines) { return !withoutTrayMenu(lines).isEmpty(); }));
    const QStringList balloons = withoutTrayMenu(bridge.receivedLines());
    ASSERT_EQ(balloons.size(), 1) << balloons.join('\n').toStdString();
    const QJsonObject balloon = QJsonDocument::fromJson(balloons.front().toUtf8()).object();
    EXPECT_EQ(balloon.value("command").toString(), QStringLiteral("REQTISHOW"));
    EXPECT_EQ(balloon.value("text").toString(), QStringLiteral("Zandrex Remote running as service and minimized"));
    EXPECT_TRUE(balloon.value("title").toString().startsWith(QStringLiteral("Zandrex Remote ")));
    EXPECT_EQ(balloon.value("icon").toString(), QStringLiteral("bi_none"));
}

}  // namespace
