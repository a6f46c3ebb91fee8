// The end of an outgoing session as its desktop viewer reports it: the web API told of the end,
// and the session's note. Called on the viewer link's thread, which waits with its own events
// running; the main thread is not involved.

#include "ui/primary_form.h"
#include "viewerlink/session_end_web_calls.h"

void TPrimaryForm::SendDisconnectHostToServer(const QString& id_target_host, const QString& IdSession,
                                              const QString& EffectiveTime) {
    SendDisconnectHostToServerCall(id_target_host, IdSession, EffectiveTime);
}

bool TPrimaryForm::AddNoteToSession(const QString& id_Session, const QString& note) {
    return AddNoteToSessionCall(id_Session, note);
}
