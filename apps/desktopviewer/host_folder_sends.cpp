#include "apps/desktopviewer/host_folder_sends.h"

void HostFolderSends::Send(const QStringList& localFiles, const QString& hostFolder) {
    if (localFiles.isEmpty() || hostFolder.isEmpty())
        return;
    const uint64_t number = ++FSent;
    FWaiting.append({.number = number, .folder = hostFolder, .files = localFiles});
    if (FParts.after)
        FParts.after(kListingWaitMs, [this, number] { Expire(number); });
    FParts.askListing(hostFolder);
}

void HostFolderSends::Expire(uint64_t number) {
    for (auto it = FWaiting.begin(); it != FWaiting.end(); ++it) {
        if (it->number != number)
            continue;
        const WaitingSend gone = *it;
        FWaiting.erase(it);
        if (FParts.unanswered)
            FParts.unanswered(gone.files, gone.folder);
        return;
    }
}

void HostFolderSends::ListingArrived(const QString& hostFolder, const QStringList& entries) {
    QList<QStringList> ready;
    for (auto it = FWaiting.begin(); it != FWaiting.end();) {
        if (it->folder == hostFolder) {
            ready << it->files;
            it = FWaiting.erase(it);
        } else {
            ++it;
        }
    }
    if (ready.isEmpty())
        return;
    const QSet<QString> taken = NamesInListing(entries);
    // Each waiting send is answered on its own: the question is asked while the user sees it.
    for (const QStringList& files : ready) {
        const QStringList allowed = FParts.choose(files, taken, hostFolder);
        if (!allowed.isEmpty())
            FParts.transfer(allowed, hostFolder);
    }
}

QSet<QString> HostFolderSends::NamesInListing(const QStringList& entries) {
    QSet<QString> names;
    for (const QString& line : entries) {
        if (!line.startsWith(QLatin1String("F|")))
            continue;
        const QString name = line.section(QLatin1Char('|'), 1, 1);
        if (!name.isEmpty())
            names.insert(name);
    }
    return names;
}
