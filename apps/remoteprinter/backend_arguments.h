#pragma once
// What the spooler asks of the remote printer's backend, read from its arguments: without any,
// the list of devices it serves; with five or six (job id, user, title, copies, options and
// optionally the document's file; standard input otherwise), one job to pass on. The arguments
// come from the spooler and, through the title and the options, from whoever printed: only the
// job id goes into a file name, and it must be a plain number.

#include <QString>
#include <QStringList>

enum class BackendRequest { ListDevices, PrintJob, Invalid };

struct BackendCall {
    BackendRequest request = BackendRequest::Invalid;
    QString jobId{};     // decimal digits only, at most 10
    QString title{};
    QString documentFile{};  // empty: the document comes on standard input
    QString problem{};   // why the call is Invalid
};

// `arguments` without the program's own name (argv[0], the device address).
BackendCall ReadBackendArguments(const QStringList& arguments);
