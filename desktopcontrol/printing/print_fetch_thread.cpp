#include "desktopcontrol/printing/print_fetch_thread.h"

#include "desktopcontrol/printing/print_relay.h"
#include "desktopcontrol/printing/printing_service.h"
#include "desktopcontrol/secure_pack_send.h"
#include "foundation/exception_text.h"
#include "platform/clock.h"
#include "transport/peer_interface.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace {
const QString Prefix = QStringLiteral("[TTHRequestFileToPrint.Execute] ");
}

TTHRequestFilesToPrint::TTHRequestFilesToPrint(PrintingService& Printing, std::shared_ptr<IPeer> Peer,
                                               QString idFile)
    : FPrinting(Printing), FPeer(std::move(Peer)), FIdFile(std::move(idFile)) {}

void TTHRequestFilesToPrint::Log(PrintingService& Control, const QString& Line, bool Error) const {
    Control.Log(Prefix + Line, Error);
}

void TTHRequestFilesToPrint::Execute(std::stop_token Stop) const {
    try {
        Run(FPrinting, Stop);
    } catch (...) {
        Log(FPrinting, QStringLiteral("EX : ") + CurrentExceptionText(), true);
    }
}

bool TTHRequestFilesToPrint::Ask(PrintingService& Control, const QString& IdPeer, int32_t Chunk) const {
    return Control.SendText(IdPeer, PrintChunkRequest(FIdFile, Chunk));
}

void TTHRequestFilesToPrint::Run(PrintingService& Control, std::stop_token Stop) const {
    if (!FPeer)
        return;
    const QString idPeer = FPeer->GetIdPeer();
    TPrintJob job = Control.Jobs().Find(FIdFile, TPrintRole::Receiving, idPeer);
    bool complete = false;
    int32_t ahead = kPrintChunksAhead;
    int32_t asked = 0;  // requests sent for chunks 1 to asked
    std::vector<IClock::TimePoint> askedAt(size_t(std::max(job ? job->Chunk_tot() : 0, 0)) + 1);
    for (int32_t n = 1; job;) {
        const int32_t last = std::min(job->Chunk_tot(), n - 1 + ahead);
        bool sent = true;
        while (sent && asked < last) {
            askedAt[size_t(asked + 1)] = Clock::now();
            if ((sent = Ask(Control, idPeer, asked + 1)))
                ++asked;
        }
        if (!sent)
            break;
        // The time for a chunk runs from its request or from the chunk before, whichever is later.
        TPrintChunkWaitFor wanted;
        wanted.IdFile = FIdFile;
        wanted.IdPeer = idPeer;
        wanted.Chunk = n;
        wanted.Since = askedAt[size_t(n)];
        wanted.Within = asked > n ? kPrintChunkAskAgain : kPrintChunkWait;
        TPrintChunkWait wait = Control.Jobs().WaitForChunk(wanted, Stop);
        if (wait == TPrintChunkWait::TimedOut && asked > n) {
            Log(Control, QStringLiteral(":") + FIdFile + QStringLiteral(" chunk [%1] asked for again").arg(n), false);
            ahead = 1;
            asked = n;
            if (!Ask(Control, idPeer, n))
                break;
            wanted.Within = kPrintChunkWait;  // from the first request still: the whole wait stays bounded
            wait = Control.Jobs().WaitForChunk(wanted, Stop);
        }
        if (wait == TPrintChunkWait::Gone || wait == TPrintChunkWait::Stopped)
            return;  // the offer was dropped here or the session ends: nothing to tell the sender
        if (wait == TPrintChunkWait::TimedOut) {
            Log(Control, QStringLiteral(":") + FIdFile + QStringLiteral(" time to receive chunk [%1] exceded").arg(n), true);
            break;
        }
        if (n == job->Chunk_tot()) {
            complete = true;
            break;
        }
        ++n;
    }
    if (!job)
        return;
    // The job leaves the list before the sender hears of its end, so that whatever its answer
    // brings (an offer of the same id) finds the list without it.
    const bool removed = Control.Jobs().Remove(job);
    if (complete) {
        QByteArray document;
        try {
            document = job->FileW();
        } catch (...) {
            Log(Control, QStringLiteral(": Error to read data ") + CurrentExceptionText(), true);
        }
        Control.RaiseReceived({idPeer, FIdFile, job->Title(), TFileToPrintStatus::Complete, document});
        Control.SendEnd(FIdFile, FPeer, QLatin1Char('O'));
    } else {
        Log(Control, QStringLiteral(": request ") + FIdFile + QStringLiteral(" no received chunk [%1], position %2")
                                                               .arg(job->GetPosition() + 1)
                                                               .arg(job->GetPosition()),
            true);
        Control.RaiseReceived({idPeer, FIdFile, job->Title(), TFileToPrintStatus::Error, QByteArray()});
        Control.SendEnd(FIdFile, FPeer, QLatin1Char('E'));
    }
    if (removed && !job->Filename().isEmpty() && QFileInfo::exists(job->Filename())) {
        Log(Control, QStringLiteral(":  delete ") + FIdFile + QLatin1Char(' ') + job->Filename(), false);
        QFile::remove(job->Filename());
    }
}
