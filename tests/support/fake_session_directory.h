#pragma once
// A session directory whose session, user and logind state the test decides.

#include "platform/session_directory.h"

#include <QMap>

class FakeSessionDirectory final : public ISessionDirectory {
public:
    uint32_t sessionId = 1;
    QMap<uint32_t, QString> users;
    QMap<uint32_t, LogindSessionState> states;  // a session missing here is unknown to logind

    uint32_t currentSessionId() const override { return sessionId; }
    QString sessionUserName(uint32_t id) const override { return users.value(id); }
    LogindSessionState sessionState(uint32_t id) const override { return states.value(id); }
};
