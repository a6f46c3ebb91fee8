#pragma once
// What a peer may read from and write to this machine through the file transfer. A peer pulls
// only what this side offered it (files it chose to send to that peer, files it listed for it),
// and writes only into folders this side chose for that peer's files (the destinations of its
// own requests). The exception, a host serving its controller, is decided by the engine's
// PeerMayUseFilesFreely. Paths are compared after resolving links, so a link inside a chosen
// folder cannot lead a file outside it. Thread-safe.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <mutex>

class PeerFileGate {
public:
    // The most files and folders remembered per peer: what this side offers is chosen by its
    // user, but a listing of a large folder offers every file in it.
    static constexpr int kMaxEntriesPerPeer = 1000000;

    void Offer(const QString& idPeer, const QString& localFile);
    bool IsOffered(const QString& idPeer, const QString& localFile) const;
    void ChooseFolder(const QString& idPeer, const QString& localFolder);
    // True when `localPath` lies within (or is) a folder chosen for that peer, links resolved.
    bool IsWithinChosenFolder(const QString& idPeer, const QString& localPath) const;
    // A file of that peer's clipboard this side asked the peer to push (by the peer's own wire
    // path): its push is taken once, into this side's clipboard folder; an unasked one is not.
    void ExpectClipboardFile(const QString& idPeer, const QString& wireName);
    bool TakeExpectedClipboardFile(const QString& idPeer, const QString& wireName);

    // The canonical form of a path: the longest existing part with its links resolved, followed
    // by the rest as written (cleaned); empty for a relative path or one that climbs with "..".
    static QString Resolved(const QString& localPath);

private:
    // The most clipboard files asked for and not yet pushed, per peer: a copy of more files than
    // the file-transfer viewer fetches is not asked for whole.
    static constexpr int kMaxExpectedPerPeer = 10000;

    mutable std::mutex FLock;  // guards FOffered, FChosen and FExpected
    QHash<QString, QSet<QString>> FOffered;   // per peer: resolved paths of files offered
    QHash<QString, QStringList> FChosen;      // per peer: resolved folders chosen
    QHash<QString, QSet<QString>> FExpected;  // per peer: wire paths of clipboard files asked for
};
