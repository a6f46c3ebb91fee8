#pragma once
// Local files go into a folder of the host only once the host's listing of that folder told which
// of their names it holds already, so that none replaces a file of the host unless the user
// answered so (the question is the owner's `choose`). Each send asks for a fresh listing and
// waits for the listing of its folder; listings of other folders leave it waiting. A listing that
// does not come within kListingWaitMs ends the wait: nothing of that send goes, and the owner's
// `unanswered` tells the user. Main thread.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <utility>

struct HostFolderSendsParts {
    // Asks the host for the listing of its folder (the answer reaches ListingArrived).
    std::function<void(const QString& hostFolder)> askListing;
    // The files that may go, given the names the folder holds.
    std::function<QStringList(const QStringList& localFiles, const QSet<QString>& taken, const QString& hostFolder)>
        choose;
    // Starts the transfer of local files into the host folder.
    std::function<void(const QStringList& localFiles, const QString& hostFolder)> transfer;
    // Runs `expire` once after `ms` on this thread (a timer of the owner's); it may be dropped
    // unrun when the owner goes.
    std::function<void(int ms, std::function<void()> expire)> after;
    // The host did not list the folder in time: these files were not sent.
    std::function<void(const QStringList& localFiles, const QString& hostFolder)> unanswered;
};

class HostFolderSends {
public:
    // Long enough for a large folder's listing on a slow link (the host retries its listing send
    // until it goes), short enough for a user still looking at the drop.
    static constexpr int kListingWaitMs = 30000;

    explicit HostFolderSends(HostFolderSendsParts parts) : FParts(std::move(parts)) {}

    void Send(const QStringList& localFiles, const QString& hostFolder);
    // A listing of the host: the folder as it was asked for, and its entry lines.
    void ListingArrived(const QString& hostFolder, const QStringList& entries);
    int Waiting() const { return int(FWaiting.size()); }

    // The names of the files and folders a listing's entry lines hold ("F|name|time|attr|size").
    static QSet<QString> NamesInListing(const QStringList& entries);

private:
    struct WaitingSend {
        uint64_t number = 0;  // which send, for its expiry
        QString folder;
        QStringList files;
    };
    void Expire(uint64_t number);

    HostFolderSendsParts FParts;
    QList<WaitingSend> FWaiting;  // in the order sent
    uint64_t FSent = 0;           // sends numbered so far
};
