#pragma once
// The main window's two operations that only a desktop viewer's requests call: the end of an
// outgoing session and its note, each a web-API call on a worker of its own, waited for with the
// calling thread's events running. Any thread.

#include <QString>

// SendDisconnectHostToServer: oControlDisconnectHost with this program's identifier and GUID,
// the target host, the session id and the effective time.
void SendDisconnectHostToServerCall(const QString& id_target_host, const QString& IdSession, const QString& EffectiveTime);
// AddNoteToSession: oSetNoteForSession with the program-wide web-API token; the worker's success.
bool AddNoteToSessionCall(const QString& id_Session, const QString& note);
