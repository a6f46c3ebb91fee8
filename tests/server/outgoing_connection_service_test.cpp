// An outgoing connection through a hub logged in to the local service: where-is-host and the
// host's second factor over the web API, "init" through the signalling service, and a scripted
// host that answers, refuses or is offline.

#include "foundation/string_utils.h"
#include "foundation/text_digests.h"
#include "server/last_password_cache.h"
#include "server/outgoing_connection.h"
#include "server/outgoing_connection_window.h"
#include "tests/server/outgoing_connection_fixture.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/web_api_at_local_service.h"
#include "tools/localservice/local_service_core.h"
#include "tools/localservice/totp.h"

#include <deque>
#include <mutex>

namespace {

const QString kSecret = QStringLiteral("JBSWY3DPEHPK3PXP");

}  // namespace

using OutgoingConnectionServiceTest = OutgoingConnectionTest;

TEST_F(OutgoingConnectionServiceTest, AnAnsweredAttemptReachesTheViewerAndCachesTheDigestOnce) {
    const auto host = Installation();
    Window.DuringProgress = [&] { AnswerInit(*host, OwnId, QStringLiteral("offer")); };
    Connect(FormatIDRemote(host->id()), QStringLiteral("secret-1234"));
    EXPECT_EQ(Window.ProgressFor, QStringList{host->id()});
    EXPECT_TRUE(Window.Failures().isEmpty()) << Window.Failures().join(u'|').toStdString();
    EXPECT_TRUE(Window.Warnings.isEmpty()) << Window.Warnings.join(u'|').toStdString();
    ASSERT_FALSE(Viewers.Lines.isEmpty());
    EXPECT_EQ(Viewers.Lines.front().type, QStringLiteral("offer"));
    // At the press, beside the where-is-host call, then with the device it told, before "init".
    EXPECT_EQ(Viewers.Prepared, (QStringList{host->id(), host->id()}));
    EXPECT_EQ(Viewers.RelayServersFetched, QStringList{host->id()});
    EXPECT_TRUE(Viewers.Ended.isEmpty());
    EXPECT_TRUE(GV_NewConnectionParam.get().Connected);
    EXPECT_FALSE(GV_ConnectionAttemptInProgress);
    EXPECT_EQ(GetLastHostPwd(host->id()), GetSHA256Hex(QStringLiteral("secret-1234")));
    EXPECT_TRUE(GetLastHostPwd(host->id()).isEmpty());
}

TEST_F(OutgoingConnectionServiceTest, EachFailureShowsItsTextWithTheIdInGroups) {
    const auto host = Installation();
    const QString shown = FormatIDRemote(host->id());

    Connect(host->id(), QStringLiteral("wrong-password"));
    EXPECT_EQ(Window.Warnings, QStringList{QStringLiteral("Target computer not found or incorrect password")});
    EXPECT_TRUE(Window.ProgressFor.isEmpty());
    // Prepared at the press, before the answer was known; the refused attempt ends that viewer.
    EXPECT_EQ(Viewers.Prepared, QStringList{host->id()});
    EXPECT_EQ(Viewers.RelayServersFetched, QStringList{host->id()});
    EXPECT_EQ(Viewers.Ended, QStringList{host->id()});
    EXPECT_FALSE(GV_ConnectionAttemptInProgress);

    Window.DuringProgress = [&] { AnswerInit(*host, OwnId, QStringLiteral("notallowed")); };
    Connect(host->id(), QStringLiteral("secret-1234"));
    ASSERT_EQ(Window.Failures().size(), 1);
    EXPECT_EQ(Window.Failures().back(), QStringLiteral("You are not allowed to connect to ") + shown);

    // A viewer that cannot take the host's answer fails the attempt at once.
    Viewers.Delivers = false;
    Window.DuringProgress = [&] { AnswerInit(*host, OwnId, QStringLiteral("offer")); };
    Connect(host->id(), QStringLiteral("secret-1234"));
    ASSERT_EQ(Window.Failures().size(), 2);
    EXPECT_EQ(Window.Failures().back(),
              QStringLiteral("Unable to connect to %1. Please wait a few minutes before you try again").arg(shown));

    // Offline once the web API found it: the signalling service answers "init" with "IDNOTFOUND".
    const QString offline = QStringLiteral("555666777");
    Service.setOverride(QStringLiteral("POST"), QStringLiteral("/api/computers/whereisthehost"),
                        {.status = 200, .body = R"({"id":"{g}","id_remote":"555666777","device":"PC","version_remote":"4.8.0.1"})"});
    Service.grant(OwnId, offline);
    Window.DuringProgress = {};
    Connect(offline, QStringLiteral("secret-1234"));
    ASSERT_EQ(Window.Failures().size(), 3) << Window.Warnings.join(u'|').toStdString();
    EXPECT_EQ(Window.Failures().back(), QStringLiteral("Unable to connect to 555 666 777. Target computer not found"));
    EXPECT_FALSE(GV_ConnectionAttemptInProgress);
}

// While the ID box is edited: a viewer is kept warm from the first key on, and the viewer of the
// host it holds is prepared with its relay servers, never for a part of an ID or the own one;
// another ID ends the first. The press takes the prepared viewer as it is, its relay servers not
// asked for again; edits during the attempt keep nothing warm.
TEST_F(OutgoingConnectionServiceTest, TheIdBoxPreparesTheViewerOfTheHostItHoldsAndThePressTakesIt) {
    const auto host = Installation();
    const QString other = QStringLiteral("555666777");
    for (const QString& text : {host->id().left(4), FormatIDRemote(GV_IDRemote.get()), QString()})
        Connection->HostIdTyped(text);
    EXPECT_TRUE(Viewers.Prepared.isEmpty());
    EXPECT_EQ(Viewers.KeptWarm, 3);
    Connection->HostIdTyped(FormatIDRemote(other));
    Connection->HostIdTyped(other);
    Connection->HostIdTyped(host->id());
    EXPECT_EQ(Viewers.Prepared, (QStringList{other, host->id()}));
    EXPECT_EQ(Viewers.RelayServersFetched, (QStringList{other, host->id()}));
    EXPECT_EQ(Viewers.Ended, QStringList{other});

    Window.DuringProgress = [&] {
        const int keptWarm = Viewers.KeptWarm;
        Connection->HostIdTyped(other);
        EXPECT_EQ(Viewers.KeptWarm, keptWarm);
        AnswerInit(*host, OwnId, QStringLiteral("offer"));
    };
    Connect(host->id(), QStringLiteral("secret-1234"));
    EXPECT_TRUE(Window.Failures().isEmpty()) << Window.Failures().join(u'|').toStdString();
    ASSERT_FALSE(Viewers.Lines.isEmpty());
    EXPECT_EQ(Viewers.RelayServersFetched, (QStringList{other, host->id()}));
    EXPECT_EQ(Viewers.Prepared, (QStringList{other, host->id(), host->id(), host->id()}));
    EXPECT_EQ(Viewers.Ended, QStringList{other});

    // Edited after the press: the host's viewer belongs to its connection and is left alone.
    Connection->HostIdTyped(other);
    EXPECT_EQ(Viewers.Ended, QStringList{other});
    EXPECT_EQ(Viewers.Prepared.back(), other);
}

// A viewer's reconnection ("Answer") to a host the service has offline: the service's
// "IDNOTFOUND" reaches that viewer, which then stops trying. An "init" to a host without a viewer
// tells no viewer.
TEST_F(OutgoingConnectionServiceTest, TheServicesOfflineAnswerToAReconnectionReachesTheViewer) {
    const QString lost = QStringLiteral("555666777");
    const QString unseen = QStringLiteral("555666778");
    Service.grant(OwnId, lost);
    Service.grant(OwnId, unseen);
    Viewers.Viewers.insert(lost);
    const auto refused = [] {
        GV_NewConnectionParam.update([](TNewConnectionParam& param) { param.Error = false; });
    };

    refused();
    Connection->Answer(lost, VQ_Medium);
    ASSERT_TRUE(PumpUntil([&] { return !Viewers.Commands.isEmpty(); })) << "the viewer was not told";
    EXPECT_EQ(Viewers.Commands, (QList<std::pair<QString, ViewerCommand>>{{lost, ViewerCommand::HostOffline}}));

    Viewers.Commands.clear();
    refused();
    Connection->Answer(unseen, VQ_Medium);
    ASSERT_TRUE(PumpUntil([&] { return GV_NewConnectionParam.get().Error; })) << "the service's answer";
    EXPECT_TRUE(Viewers.Commands.isEmpty());
}

TEST_F(OutgoingConnectionServiceTest, ASecondRequestIsRefusedAndTheRunningAttemptKeepsItsErrorAndId) {
    const auto host = Installation();
    Window.DuringProgress = [&] {
        ASSERT_TRUE(host->awaitFrame(QStringLiteral("message"), QStringLiteral("init")));
        Connect(QStringLiteral("987654321"), QStringLiteral("other-pass"));
        host->send(host->peerMessage(OwnId, QStringLiteral("notallowed")));
    };
    Connect(host->id(), QStringLiteral("secret-1234"));
    EXPECT_EQ(Window.Warnings, QStringList{QStringLiteral("You are already trying to connect with a device, please wait")});
    EXPECT_EQ(Window.WarningCloseTimes, QList<int>{3000});
    ASSERT_EQ(Window.Failures().size(), 1);
    EXPECT_EQ(Window.Failures().front(), QStringLiteral("You are not allowed to connect to ") + FormatIDRemote(host->id()));
}

TEST_F(OutgoingConnectionServiceTest, AWrongSecondFactorAsksAgainAndTheRightOneConnects) {
    const auto host = Installation();
    const QString hostId = host->id();
    Service.onServiceThread([&](LocalServiceCore& core) {
        core.state().hostSecondFactor.enable(hostId, kSecret);
        return 0;
    });
    Window.Codes = {QStringLiteral("000000"), std::nullopt};
    Connect(hostId, QStringLiteral("secret-1234"));
    EXPECT_EQ(Window.InvalidNotices, (QList<bool>{false, true}));
    EXPECT_TRUE(Window.ProgressFor.isEmpty());
    EXPECT_FALSE(GV_ConnectionAttemptInProgress);

    Window.InvalidNotices.clear();
    Window.Codes = {CurrentTotpCode(kSecret)};
    Window.DuringProgress = [&] { AnswerInit(*host, OwnId, QStringLiteral("offer")); };
    Connect(hostId, QStringLiteral("secret-1234"));
    EXPECT_EQ(Window.InvalidNotices, QList<bool>{false});
    EXPECT_EQ(Window.ProgressFor, QStringList{hostId});
    EXPECT_TRUE(GV_NewConnectionParam.get().Connected);
}

TEST_F(OutgoingConnectionServiceTest, RequestChecksStopBeforeTheWebApi) {
    const auto host = Installation();
    Connect(QStringLiteral("12345678"), QStringLiteral("secret-1234"));
    Connect(OwnId, QStringLiteral("secret-1234"));
    EXPECT_EQ(Window.Warnings, (QStringList{QStringLiteral("Invalid ID. Specifies a 9-digit numeric ID"),
                                            QStringLiteral("You cannot connect with yourself")}));

    // From the history without a password: the dialog, and cancelling it ends silently.
    Connection->ConnectToHost(host->id(), QString(), QStringLiteral("1"), QStringLiteral("TFRHistory"));
    EXPECT_EQ(Window.PasswordDialogs, 1);
    EXPECT_EQ(Window.Warnings.size(), 2);

    // A host whose viewer is open comes to the front and nothing starts.
    Viewers.Viewers.insert(host->id());
    Connect(host->id(), QStringLiteral("secret-1234"));
    EXPECT_EQ(Viewers.Shown, QStringList{host->id()});
    EXPECT_TRUE(Window.ProgressFor.isEmpty());
    EXPECT_FALSE(GV_ConnectionAttemptInProgress);

    Window.TokenValid = false;
    Connect(host->id(), QStringLiteral("secret-1234"));
    EXPECT_EQ(Window.ErrorLabel,
              QStringLiteral("Unable to connect because you did not provide the OTP (your account is protected by 2FA)."));
}

TEST_F(OutgoingConnectionServiceTest, TheAutomaticConnectionUsesTheWaitingPasswordOnceAsADigest) {
    const auto host = Installation();
    GV_AutoConnectID = host->id();
    GV_AutoConnectPassword = GetSHA256Hex(QStringLiteral("secret-1234"));
    Window.DuringProgress = [&] { AnswerInit(*host, OwnId, QStringLiteral("offer")); };
    Connection->CheckAndGetAutomaticConnect();
    EXPECT_EQ(Window.ProgressFor, QStringList{host->id()});
    EXPECT_TRUE(GV_NewConnectionParam.get().Connected);
    EXPECT_TRUE(GV_AutoConnectID.get().isEmpty());
    EXPECT_TRUE(GV_AutoConnectPassword.get().isEmpty());

    // Each where-is-host success caches it again: a button press uses it (once the first viewer is
    // gone); after the entry was taken out, a press finds none.
    Viewers.Viewers.clear();
    Window.HomeId = FormatIDRemote(host->id());
    Connection->BT_connettiClick();
    EXPECT_EQ(Window.ProgressFor.size(), 2);
    Viewers.Viewers.clear();
    EXPECT_EQ(GetLastHostPwd(host->id()), GetSHA256Hex(QStringLiteral("secret-1234")));
    Connection->BT_connettiClick();
    EXPECT_EQ(Window.ProgressFor.size(), 2);
    EXPECT_EQ(Window.PasswordPrompt, std::make_pair(QStringLiteral("Password not set"), true));

    Window.HomeId = QStringLiteral("12345678");
    Connection->BT_connettiClick();
    EXPECT_TRUE(Window.HomeId.isEmpty());
    EXPECT_EQ(Window.IdPrompt, std::make_pair(QStringLiteral("Wrong ID"), true));
    Window.HomeId = host->id();
    Window.HomePassword = QStringLiteral("abc");
    Connection->BT_connettiClick();
    EXPECT_EQ(Window.PasswordPrompt, std::make_pair(QStringLiteral("At least 4 chars long"), true));
}
