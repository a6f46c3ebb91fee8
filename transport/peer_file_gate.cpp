#include "transport/peer_file_gate.h"

#include <QDir>
#include <QFileInfo>

QString PeerFileGate::Resolved(const QString& localPath) {
    if (!localPath.startsWith(QLatin1Char('/')))
        return {};
    const QString cleaned = QDir::cleanPath(localPath);
    if (cleaned.contains(QLatin1String("/../")) || cleaned.endsWith(QLatin1String("/..")))
        return {};
    // Walk up to the longest part that exists, resolve its links, and put the rest back.
    QString existing = cleaned;
    QString rest;
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        const qsizetype cut = existing.lastIndexOf(QLatin1Char('/'));
        rest = existing.mid(cut) + rest;
        existing = cut > 0 ? existing.left(cut) : QStringLiteral("/");
    }
    QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    if (canonical == QLatin1String("/") && rest.startsWith(QLatin1Char('/')))
        canonical.clear();
    return canonical + rest;
}

void PeerFileGate::Offer(const QString& idPeer, const QString& localFile) {
    const QString resolved = Resolved(localFile);
    if (resolved.isEmpty())
        return;
    std::lock_guard lock(FLock);
    QSet<QString>& offered = FOffered[idPeer];
    if (offered.size() < kMaxEntriesPerPeer)
        offered.insert(resolved);
}

bool PeerFileGate::IsOffered(const QString& idPeer, const QString& localFile) const {
    const QString resolved = Resolved(localFile);
    std::lock_guard lock(FLock);
    const auto found = FOffered.find(idPeer);
    return !resolved.isEmpty() && found != FOffered.end() && found->contains(resolved);
}

void PeerFileGate::ChooseFolder(const QString& idPeer, const QString& localFolder) {
    const QString resolved = Resolved(localFolder);
    if (resolved.isEmpty())
        return;
    std::lock_guard lock(FLock);
    QStringList& chosen = FChosen[idPeer];
    if (!chosen.contains(resolved) && chosen.size() < kMaxEntriesPerPeer)
        chosen.append(resolved);
}

bool PeerFileGate::IsWithinChosenFolder(const QString& idPeer, const QString& localPath) const {
    const QString resolved = Resolved(localPath);
    if (resolved.isEmpty())
        return false;
    std::lock_guard lock(FLock);
    for (const QString& base : FChosen.value(idPeer)) {
        if (resolved == base || resolved.startsWith(base == QLatin1String("/") ? base : base + QLatin1Char('/')))
            return true;
    }
    return false;
}

void PeerFileGate::ExpectClipboardFile(const QString& idPeer, const QString& wireName) {
    if (idPeer.isEmpty() || wireName.isEmpty())
        return;
    std::lock_guard lock(FLock);
    QSet<QString>& expected = FExpected[idPeer];
    if (expected.size() < kMaxExpectedPerPeer)
        expected.insert(wireName);
}

bool PeerFileGate::TakeExpectedClipboardFile(const QString& idPeer, const QString& wireName) {
    std::lock_guard lock(FLock);
    const auto expected = FExpected.find(idPeer);
    return expected != FExpected.end() && expected->remove(wireName);
}
