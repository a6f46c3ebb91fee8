#include "desktopcontrol/print_fetch_thread.h"

#include "desktopcontrol/print_relay.h"
#include "desktopcontrol/secure_pack_send.h"
#include "foundation/exception_text.h"
#include "platform/clock.h"
#include "transport/peer_interface.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QString Prefix = QStringLiteral("[TTHRequestFileToPrint.Execute] ");
}

TTHRequestFilesToPrint::TTHRequestFilesToPrint(IDesktopControl& DeskControl, std::shared_ptr<IPeer> Peer,
                                               QString idFile)
    : FDeskControl(DeskControl), FPeer(std::move(Peer)), FIdFile(std::move(idFile)) {}

void TTHRequestFilesToPrint::Log(IDesktopControl& Control, const QString& Line, bool Error) const {
    Control.WriteLog(Prefix + Line, Error, false);
}

void TTHRequestFilesToPrint::Execute(std::stop_token Stop) const {
    try {
        Run(FDeskControl, Stop);
    } catch (...) {
        Log(FDeskControl, QStringLiteral("EX : ") + CurrentExceptionText(), true);
    }
}

void TTHRequestFilesToPrint::Run(IDesktopControl& Control, std::stop_token Stop) const {
    if (!FPeer)
        return;
    const QString idPeer = FPeer->GetIdPeer();
    TPrintJob job = FindPrintJob(FIdFile, TPrintRole::Receiving, idPeer);
    bool complete = false;
    for (int32_t n = 1; job;) {
        uint64_t channel = 0;
        const auto requested = Clock::now();
        if (!Control.SecureSendPackToPeer(idPeer, PkT_TXT, PrintChunkRequest(FIdFile, n), channel, false, QByteArray(),
                                          kSecureSendTimeoutMs))
            break;
        const TPrintChunkWait wait = WaitForPrintChunk(FIdFile, idPeer, n, requested, std::chrono::milliseconds(10), Stop);
        if (wait == TPrintChunkWait::Gone || wait == TPrintChunkWait::Stopped)
            return;  // the offer was dropped here or the component ends: nothing to tell the sender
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
    // The job leaves the list before the sender hears of its end, so that the list the sender's
    // answer may look at (the process's) no longer holds it.
    const bool removed = RemovePrintJob(job);
    if (complete) {
        QByteArray document;
        try {
            document = job->FileW();
        } catch (...) {
            Log(Control, QStringLiteral(": Error to read data "), true);
        }
        Control.DoOnReceiveFileToPrint(idPeer, FIdFile, job->Title(), TFileToPrintStatus::Complete, document);
        Control.SendEndFileToPrint(FIdFile, FPeer, QLatin1Char('O'));
    } else {
        Log(Control, QStringLiteral(": request ") + FIdFile + QStringLiteral(" no received chunk [%1], position %2")
                                                               .arg(job->GetPosition() + 1)
                                                               .arg(job->GetPosition()),
            true);
        Control.DoOnReceiveFileToPrint(idPeer, FIdFile, job->Title(), TFileToPrintStatus::Error, QByteArray());
        Control.SendEndFileToPrint(FIdFile, FPeer, QLatin1Char('E'));
    }
    if (removed && !job->Filename().isEmpty() && QFileInfo::exists(job->Filename())) {
        Log(Control, QStringLiteral(":  delete ") + FIdFile + QLatin1Char(' ') + job->Filename(), false);
        QFile::remove(job->Filename());
    }
}
