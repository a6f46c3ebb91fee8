#include "viewerlink/session_end_web_calls.h"

#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "server/rest_thread.h"

#include <exception>

void SendDisconnectHostToServerCall(const QString& id_target_host, const QString& IdSession, const QString& EffectiveTime) {
    try {
        TRestThread worker(oControlDisconnectHost);
        worker.SetIdRemote(GV_IDRemote);
        worker.setRemoteGuid(GV_GuidRemote);
        worker.SetIdTargetRemote(id_target_host);
        worker.setIdSession(IdSession);
        worker.setEffectioveTime(EffectiveTime);
        worker.Start();
        worker.WaitWithoutBlockingApp();
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.SendDisconnectHostToServer] EX ") + QString::fromUtf8(e.what()), true);
    }
}

bool AddNoteToSessionCall(const QString& id_Session, const QString& note) {
    try {
        TRestThread worker(oSetNoteForSession);
        worker.SetTokenRestApiInfo(GV_TokenRestApiInfo);
        worker.SetIdSessionForNote(id_Session);
        worker.SetNote(note);
        worker.Start();
        worker.WaitWithoutBlockingApp();
        if (worker.get_result()) {
            GF_WriteLog(QStringLiteral("[TPrimaryForm.addNoteToSession] NOTA AGGIUNTA SENZA ERRORI: ") + id_Session, false);
            return true;
        }
        GF_WriteLog(QStringLiteral("[TPrimaryForm.addNoteToSession] ERRORE AGGIUNTA NOTA: ") + worker.getErrDescr() +
                        QStringLiteral(" - ") + worker.getErrID(),
                    true);
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TDesktopView.addNoteToSession] Ex : ") + QString::fromUtf8(e.what()), true);
    }
    return false;
}
