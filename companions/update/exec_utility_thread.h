#pragma once
// The download and unpack worker of the updates: one job on a thread of its own, whose end its
// caller learns from bTerminated() or is told of by the Ended call given to Start.

#include "foundation/custom_types.h"

#include <QString>
#include <atomic>
#include <functional>
#include <thread>

class TExecUtilityThread {
public:
    // oDownloadUpdate or oUnzipUpdater; any other operation ends at once with an error.
    explicit TExecUtilityThread(CT_TThreadOperation Operation);
    // Stops a download still running (the partial file is removed) and joins the thread.
    ~TExecUtilityThread();
    TExecUtilityThread(const TExecUtilityThread&) = delete;
    TExecUtilityThread& operator=(const TExecUtilityThread&) = delete;

    // The job's fields, set before Start.
    // Download: the link is fetched with HEAD, then GET into the file (its folders made private
    // first, an old file of that name deleted); redirects followed unless they leave HTTPS; TLS
    // 1.2 or later with certificates verified (the program's network settings); 30 s without
    // data end it; more than 1 GiB ends it. A failed download leaves no file.
    QString _sLocalFileFullPath;
    QString _sRemoteFileUrl;
    QString _sHostPath;  // Host header; empty: the link's host
    // Unzip: the archive's matching entries flat into the folder, refusing an archive with
    // climbing, absolute or link entries; with a signature file, nothing is unpacked unless it
    // holds the package's signature. The archive (and the signature file) are deleted after.
    QString _zip_file;
    QString _dest_folder;
    QString _zip_password;
    QString _mask = QStringLiteral("*.*");
    QString _signature_file;

    // Ended, when given, runs on the job's thread once bTerminated() holds, as the job's last act;
    // what it touches must live until then (the destructor waits for it).
    void Start(std::function<void()> Ended = {});
    bool bTerminated() const { return FTerminated.load(std::memory_order_acquire); }
    // Download progress 0-100; only moves with a known length, and never above 100.
    int PercProgress() const { return FPercProgress.load(std::memory_order_relaxed); }
    // After bTerminated(): empty on success, else why the job failed.
    QString sReturnedError() const;
    bool bResult() const;

private:
    void execute(std::stop_token stop, const std::function<void()>& ended);
    QString download(std::stop_token stop);
    QString unzip();

    const CT_TThreadOperation FOperation;
    std::atomic<bool> FTerminated{false};
    std::atomic<int> FPercProgress{0};
    // Written by the job's thread before FTerminated, read by the caller after it.
    QString FReturnedError;
    bool FResult = false;
    // An operating-system thread of its own for the job's whole life: the download blocks in a Qt
    // event loop that its network manager and replies belong to for as long as the transfer takes
    // (the unzip in file I/O), while the caller keeps its own events running.
    std::jthread FThread;
};
