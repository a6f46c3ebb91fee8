#include "desktopcontrol/printing/print_text_words.h"

#include "desktopcontrol/host_text_handlers.h"
#include "desktopcontrol/printing/print_relay.h"
#include "desktopcontrol/printing/printing_service.h"
#include "desktopcontrol/peer_text_dispatch.h"

namespace {

const QString DispatchLog = QStringLiteral("[ClientWebRTCReceiveData]: ");

}  // namespace

void PrintOfferReceived(const peer_message::PrintOffer& Message, const THostTextCall& Call) {
    const QString& idFile = Message.IdFile;
    if (idFile.isEmpty() || !Call.HeldPeer())
        return;
    Call.Log(DispatchLog + QStringLiteral("Receive info file to print  ") + idFile.left(40) +
             QStringLiteral(" chuks :%1 Size: %2 File to print %3").arg(Message.Chunks).arg(Message.Size).arg(Call.Session.Printing.Jobs().Count()));
    Call.Session.Printing.Accept(Call.Id, Message, PrintingService::TFetch::Thread, DispatchLog);
}

void PrintChunkRequested(const peer_message::PrintChunkRequest& Message, const THostTextCall& Call) {
    if (Call.HeldPeer() && !Call.Session.Printing.Stopped())
        Call.Session.Printing.SendChunk(Message.IdFile, Message.Chunk, Call.Id);
}

// Every job exchanged with that peer goes, and with a sending job its spool file.
void PrintJobsDroppedByPeer(const peer_message::PrintJobsDropped&, const THostTextCall& Call) {
    Call.Session.Printing.DropJobsOfPeer(Call.Id, DispatchLog);
}

void PrintEndReceived(const peer_message::PrintEnd& Message, const THostTextCall& Call) {
    Call.Session.Printing.EndSent(Call.Id, Message.IdFile, Message.Ending, DispatchLog);
}
