#pragma once
// The fetch thread of a receiving print job: asks the sender for the chunks in order, a few
// (kPrintChunksAhead) ahead of the one verified last so the channel never stands idle for a round
// trip, and waits at most 1500 ms for each after the one before (woken as it is written). A complete
// document goes to the program with OnReceiveFileToPrint and the sender hears "ERFTP" 'O'; a
// chunk that does not come ends the fetch with 'E'. A job that left the list (the sender aborted,
// printing was stopped) ends it silently. It reaches the session only through the printing
// service, and runs on the service's task group, whose Close() asks it to stop and waits for it.


#include <QString>
#include <memory>
#include <stop_token>

class IPeer;
class PrintingService;

class TTHRequestFilesToPrint {
public:
    TTHRequestFilesToPrint(PrintingService& Printing, std::shared_ptr<IPeer> Peer, QString idFile);
    void Execute(std::stop_token Stop) const;

private:
    void Run(PrintingService& Control, std::stop_token Stop) const;
    // Sends the request for that chunk; false when it could not go.
    bool Ask(PrintingService& Control, const QString& IdPeer, int32_t Chunk) const;
    void Log(PrintingService& Control, const QString& Line, bool Error) const;

    PrintingService& FPrinting;
    std::shared_ptr<IPeer> FPeer;
    QString FIdFile;
};
