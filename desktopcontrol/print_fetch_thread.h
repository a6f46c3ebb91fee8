#pragma once
// The fetch thread of a receiving print job: asks the sender for one chunk after the other, each
// once the one before is verified, and waits at most 1500 ms for each (woken as it is written). A complete
// document goes to the program with OnReceiveFileToPrint and the sender hears "ERFTP" 'O'; a
// chunk that does not come ends the fetch with 'E'. A job that left the list (the sender aborted,
// printing was stopped) ends it silently. It reaches the component only through its interface,
// and runs on the component's task group, whose destruction asks it to stop and waits for it: it
// holds no reference that would keep the component alive for the length of a document.

#include "desktopcontrol/desktop_control_interface.h"

#include <QString>
#include <memory>
#include <stop_token>

class IPeer;

class TTHRequestFilesToPrint {
public:
    TTHRequestFilesToPrint(IDesktopControl& DeskControl, std::shared_ptr<IPeer> Peer, QString idFile);
    void Execute(std::stop_token Stop) const;

private:
    void Run(IDesktopControl& Control, std::stop_token Stop) const;
    void Log(IDesktopControl& Control, const QString& Line, bool Error) const;

    IDesktopControl& FDeskControl;
    std::shared_ptr<IPeer> FPeer;
    QString FIdFile;
};
