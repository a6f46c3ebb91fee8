#include "ui/filelist/file_list_icons.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QMimeDatabase>
#include <QStyle>

namespace {

QIcon ThemeOr(const char* Name, QStyle::StandardPixmap Fallback) {
    return QIcon::fromTheme(QLatin1String(Name), QApplication::style()->standardIcon(Fallback));
}

}  // namespace

TFileListIcons::TFileListIcons() {
    const QFileIconProvider provider;
    Add(QStringLiteral("*"), provider.icon(QFileIconProvider::File));
    Add(QStringLiteral("File Folder"), provider.icon(QFileIconProvider::Folder));
    Add(QStringLiteral("Up"), ThemeOr("go-up", QStyle::SP_FileDialogToParent));
}

int TFileListIcons::Add(const QString& Key, const QIcon& Icon) {
    FKeys << Key;
    FIcons << Icon;
    FIndex.insert(Key, int(FIcons.size() - 1));
    return int(FIcons.size() - 1);
}

QIcon TFileListIcons::DriveIcon(int Type) const {
    switch (Type) {
    case 2: return ThemeOr("drive-removable-media", QStyle::SP_DriveFDIcon);
    case 4: return ThemeOr("folder-remote", QStyle::SP_DriveNetIcon);
    case 5: return ThemeOr("media-optical", QStyle::SP_DriveCDIcon);
    default: return ThemeOr("drive-harddisk", QStyle::SP_DriveHDIcon);
    }
}

QIcon TFileListIcons::ExtensionIcon(const QString& Extension) const {
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(QStringLiteral("x.") + Extension.toLower(), QMimeDatabase::MatchExtension);
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), FIcons.value(0)));
}

int TFileListIcons::IndexOf(const QString& Key) {
    if (Key.isEmpty())
        return 0;
    if (const auto found = FIndex.constFind(Key); found != FIndex.constEnd())
        return *found;
    if (Key.startsWith(QLatin1Char('*')))
        return Add(Key, DriveIcon(Key.mid(1).toInt()));
    return Add(Key, ExtensionIcon(Key));
}
