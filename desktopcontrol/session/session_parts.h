#pragma once
// The parts of a session that its services share: the log, the event table and the binding to
// the client. The facade owns them and outlives every service it hands them to; a service reaches
// the rest of the session only through these, never through the facade.

class SessionBinding;
class SessionEventTable;
class SessionLog;

struct SessionParts {
    SessionLog& Log;
    SessionEventTable& Events;
    SessionBinding& Binding;
};
