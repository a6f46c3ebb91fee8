// What a peer chooses in a folder listing request: the mask, checked against a plain dynamic-
// programming matcher on a name from the input, then used on a small folder of awkward names;
// and the folder text, translated from its wire shape.

#include "foundation/file_name_mask.h"
#include "foundation/remote_file_listing.h"
#include "foundation/wire_path.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Every prefix of the mask against every prefix of the name: slow, and obviously right.
bool ReferenceMatch(const QString& mask, const QString& name) {
    if (mask.isEmpty() || mask == QLatin1String("*.*"))
        return true;
    if (mask.size() > FileNameMask::kMaxLength)
        return false;
    const QList<uint> m = mask.toCaseFolded().toUcs4();
    const QList<uint> n = name.toCaseFolded().toUcs4();
    std::vector<std::vector<bool>> matched(m.size() + 1, std::vector<bool>(n.size() + 1, false));
    matched[0][0] = true;
    for (qsizetype i = 1; i <= m.size(); ++i) {
        matched[i][0] = matched[i - 1][0] && m[i - 1] == '*';
        for (qsizetype j = 1; j <= n.size(); ++j) {
            if (m[i - 1] == '*')
                matched[i][j] = matched[i - 1][j] || matched[i][j - 1];
            else
                matched[i][j] = matched[i - 1][j - 1] && (m[i - 1] == '?' || m[i - 1] == n[j - 1]);
        }
    }
    return matched[m.size()][n.size()];
}

const QString& AwkwardFolder() {
    static QTemporaryDir folder;
    static const QString wire = [] {
        for (const char* name : {"a.txt", "[x].txt", ".hidden", "\xC3\x89T\xC3\x89.doc", "no_dot", "a*b?c"}) {
            QFile file(folder.filePath(QString::fromUtf8(name)));
            file.open(QIODevice::WriteOnly);
        }
        QDir(folder.path()).mkdir(QStringLiteral("sub"));
        return LocalPathToWire(folder.path());
    }();
    return wire;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const QString mask = QString::fromStdString(input.ConsumeRandomLengthString(300));
    const QString name = QString::fromStdString(input.ConsumeRandomLengthString(300));
    const QString folder = QString::fromStdString(input.ConsumeRemainingBytesAsString());
    if (FileNameMask(mask).matches(name) != ReferenceMatch(mask, name))
        std::abort();
    QStringList lines;
    ListFolderFiles(AwkwardFolder(), mask, lines);
    const QString local = WirePathToLocal(folder);
    if (!local.isEmpty() && !local.startsWith(u'/'))
        std::abort();  // whatever a wire path names here is absolute
    return 0;
}
