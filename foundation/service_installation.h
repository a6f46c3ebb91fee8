#pragma once
// Installing and starting the program's service "ZandrexService" from the command line
// ("-INSTALLSERVICE <password> <check A> <check B>"), as an installer does.

#include <QString>

// Takes or creates (one level) the program's installation folder (program files + "ZandrexRemote/")
// into GV_ProgramFilesPath and the machine-wide log folder into GV_ProgramLogPath. The
// installation folder is created for its owner to write, never opened to everyone: the service
// runs from it as the system account. The log folder is PrepareMachineLogFolder's (0750, kept to
// its owner, no access list for others). False when a folder cannot be made; its variable stays.
bool GF_PrepareServiceFolders();

// The two check values an installer computes from the installation folder: the lower-case
// hexadecimal SHA-256 of the lower-cased folder followed by suffix A or B.
QString ServiceInstallCheckA(const QString& ProgramFilesPath);
QString ServiceInstallCheckB(const QString& ProgramFilesPath);

// Writes "killbill.ini" (and "rebrname.ini" in a rebranded build), checks that the installer was
// allowed to ask (check A with console connections allowed, or check B), stops and removes an
// existing service, stores the password of the second argument ("-": one line read from standard
// input, which keeps it off the process list) when it has 4 characters or more, installs the
// service, starts it and sets GV_AppTerminating. True only when the service was installed and
// started. Main thread; pauses on the program's clock.
bool GF_IstallZandrexService();
