#include "desktopcontrol/print_text_words.h"

#include "desktopcontrol/host_text_handlers.h"
#include "desktopcontrol/print_relay.h"
#include "desktopcontrol/zrtc_desktop_control.h"

namespace {

const QString DispatchLog = QStringLiteral("[ClientWebRTCReceiveData]: ");

// A size field: decimal digits only, 0 for anything else.
int64_t SizeField(const QString& Field) {
    bool ok = false;
    const qlonglong value = Field.toLongLong(&ok);
    const bool digits = !Field.isEmpty() && std::all_of(Field.begin(), Field.end(), [](QChar c) { return c.isDigit(); });
    return ok && digits ? value : 0;
}

void Offer(const THostTextCall& Call) {
    const QString idFile = Call.Command.Field(2);
    const int64_t size = SizeField(Call.Command.Field(3));
    const int32_t count = PeerTextNumber(Call.Command.Field(4), 0);
    if (idFile.isEmpty() || !Call.HeldPeer())
        return;
    Call.Log(DispatchLog + QStringLiteral("Receive info file to print  ") + idFile.left(40) +
             QStringLiteral(" chuks :%1 Size: %2 File to print %3").arg(count).arg(size).arg(CountPrintJobs()));
    Call.Control.AcceptFileToPrint(Call.Id, idFile, size, count, TZRTCDesktopControl::TPrintFetch::Thread, DispatchLog);
}

void ChunkRequest(const THostTextCall& Call) {
    if (Call.HeldPeer() && !Call.Control.SendFileControlPrinterStopped())
        Call.Control.SendChunkOfFileToPrint(Call.Command.Field(2), PeerTextNumber(Call.Command.Field(3), 0), Call.Id);
}

void End(const THostTextCall& Call) {
    const QString ending = Call.Command.Field(3);
    Call.Control.EndSentFileToPrint(Call.Id, Call.Command.Field(2), ending.isEmpty() ? QChar() : ending.front(),
                                    DispatchLog);
}

}  // namespace

void RunPrintWord(const THostTextCall& Call, TPeerTextWord Word) {
    switch (Word) {
    case TPeerTextWord::CRMFTP: Offer(Call); break;
    case TPeerTextWord::CSMFTP: ChunkRequest(Call); break;
    // Every job exchanged with that peer goes, and with a sending job its spool file.
    case TPeerTextWord::AFTP: DropPrintJobsOfPeer(Call.Control, Call.Id, DispatchLog); break;
    case TPeerTextWord::ERFTP: End(Call); break;
    default: break;
    }
}
