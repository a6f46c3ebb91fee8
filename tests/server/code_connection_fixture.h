#pragma once
// The outgoing-connection fixture with scripted installations playing the hosts, with passwords
// of any length, and the service's journal of where-is-host requests.

#include "tests/server/outgoing_connection_fixture.h"

class CodeConnectionTest : public OutgoingConnectionTest {
protected:
    // Another installation whose access password is `password`.
    std::unique_ptr<ScriptedSignallingClient> HostWithPassword(const QString& password) {
        auto client = std::make_unique<ScriptedSignallingClient>(
            SignallingClientOptions{.url = Service.signallingUrl(), .caFilePath = Service.caFilePath()});
        EXPECT_TRUE(client->open()) << client->errorText().toStdString();
        EXPECT_EQ(client->login({.password = password}).result, QStringLiteral("authorized"));
        return client;
    }

    // The host answers our "init" with an offer once it has it.
    void AnswerInitWithOffer(ScriptedSignallingClient& host) {
        Window.DuringProgress = [this, &host] {
            ASSERT_TRUE(host.awaitFrame(QStringLiteral("message"), QStringLiteral("init"))) << "no init";
            host.send(host.peerMessage(OwnId, QStringLiteral("offer"), QStringLiteral(R"({"type":"offer","sdp":"v=0"})")));
        };
    }

    // The where-is-host requests the service received for `hostId` after `afterSequence`.
    int WhereIsHostRequestsFor(const QString& hostId, uint64_t afterSequence = 0) {
        int requests = 0;
        for (const JournalEntry& entry : Service.journal().entriesFrom(afterSequence + 1))
            if (entry.kind == JournalKind::Request && entry.path.endsWith(QStringLiteral("/whereisthehost")) &&
                entry.text.contains(QStringLiteral("\"id_remote\":\"") + hostId + u'"'))
                ++requests;
        return requests;
    }

};
