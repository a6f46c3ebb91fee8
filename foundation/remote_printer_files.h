#pragma once
// Where the remote printer's parts live on this machine: the printer program its driver installs,
// the folder its backend writes each job's document to, and the names of its queue. Shared by the
// driver's programs and the main program's printers page, so that both look in one place.

#include <QString>

// The printer program, in the folder "Remote Printer" of the program-files folder.
QString RemotePrinterProgramPath();
// Machine-wide, readable by its owner only: the documents of the jobs not yet sent.
QString RemotePrinterJobFolder();

// The queue the driver's setup makes: names cannot hold blanks, so the printer is known by its
// description.
inline constexpr char kRemotePrinterQueueName[] = "DuvareDeridoVaderav";
inline constexpr char kRemotePrinterDescription[] = "Duvare Derido Vaderav";
// The backend's scheme, as its queue's device address reads ("zandrexprint:/").
inline constexpr char kRemotePrinterBackendName[] = "zandrexprint";
