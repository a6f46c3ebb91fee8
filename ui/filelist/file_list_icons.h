#pragma once
// The images of the remote file list, small and large, each under a key: "*" (a file without an
// extension, image 0), "File Folder" (1), "Up" (2), then per drive type ("*" + the type) and per
// upper-case extension as the list meets them. Icons come from the theme and the platform's file
// icons; the file never has to exist here. Main thread.

#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>

class TFileListIcons {
public:
    TFileListIcons();
    // The index of the image for a row's key ("" for no extension gives 0); made on first use.
    int IndexOf(const QString& Key);
    // One icon per image: it holds the small and the large size alike.
    QIcon Icon(int Index) const { return FIcons.value(Index); }
    // The keys by index (the list's _iconMap).
    const QStringList& Keys() const { return FKeys; }

private:
    int Add(const QString& Key, const QIcon& Icon);
    QIcon DriveIcon(int Type) const;
    QIcon ExtensionIcon(const QString& Extension) const;

    QStringList FKeys;
    QHash<QString, int> FIndex;
    QList<QIcon> FIcons;
};
