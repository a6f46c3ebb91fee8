#include "ui/filelist/file_list_paths.h"

QChar SeparatorOf(TCKindDevice Kind) { return Kind == TCKindDevice::MAC ? QLatin1Char('/') : QLatin1Char('\\'); }

QString WithSeparator(const QString& Path, TCKindDevice Kind) {
    const QChar separator = SeparatorOf(Kind);
    return Path.endsWith(separator) ? Path : Path + separator;
}

QString FolderPart(const QString& Path, TCKindDevice Kind) {
    const qsizetype last = Path.lastIndexOf(SeparatorOf(Kind));
    return last < 0 ? QString() : Path.left(last + 1);
}

QString LevelUp(const QString& Directory, TCKindDevice Kind) {
    if (Directory.isEmpty())
        return {};
    const QString folder = WithSeparator(Directory, Kind);
    if (Kind == TCKindDevice::MAC)
        return FolderPart(folder.chopped(1), Kind);
    if (folder.size() <= 1 || folder.at(folder.size() - 2) == QLatin1Char(':'))
        return {};
    return FolderPart(folder.chopped(1), Kind);
}

QString LastPart(const QString& Path, TCKindDevice Kind) {
    const QChar separator = SeparatorOf(Kind);
    const QString trimmed = Path.endsWith(separator) ? Path.chopped(1) : Path;
    return trimmed.mid(trimmed.lastIndexOf(separator) + 1);
}
