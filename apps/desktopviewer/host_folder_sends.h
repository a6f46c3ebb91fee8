#pragma once
// Local files go into a folder of the host only once the host's listing of that folder told which
// of their names it holds already, so that none replaces a file of the host unless the user
// answered so (the question is the owner's `choose`). Each send asks for a fresh listing and
// waits for the listing of its folder; listings of other folders leave it waiting. Main thread.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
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
};

class HostFolderSends {
public:
    explicit HostFolderSends(HostFolderSendsParts parts) : FParts(std::move(parts)) {}

    void Send(const QStringList& localFiles, const QString& hostFolder);
    // A listing of the host: the folder as it was asked for, and its entry lines.
    void ListingArrived(const QString& hostFolder, const QStringList& entries);
    int Waiting() const { return int(FWaiting.size()); }

    // The names of the files and folders a listing's entry lines hold ("F|name|time|attr|size").
    static QSet<QString> NamesInListing(const QStringList& entries);

private:
    HostFolderSendsParts FParts;
    QList<std::pair<QString, QStringList>> FWaiting;  // host folder, local files, in the order sent
};
