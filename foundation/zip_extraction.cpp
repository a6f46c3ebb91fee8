#include "foundation/zip_extraction.h"

#include "foundation/file_name_mask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

// The host-system byte of "version made by" for entries written on Unix-like systems.
constexpr uint8_t kUnixSystem = ZIP_OPSYS_UNIX;

struct ArchiveDiscarder {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

QString libraryText(zip_error_t* error) { return QString::fromUtf8(zip_error_strerror(error)); }

std::unique_ptr<zip_t, ArchiveDiscarder> openForReading(const QString& path) {
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (archive == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = libraryText(&error);
        zip_error_fini(&error);
        fail(QStringLiteral("cannot open %1: %2").arg(path, text));
    }
    return std::unique_ptr<zip_t, ArchiveDiscarder>(archive);
}

struct EntryKind {
    bool RegularFile = true;
    bool Directory = false;
    bool Executable = false;
};

// Entries written on Unix carry their file type in the upper half of the external attributes;
// only plain files are extracted. Entries from other systems are files unless their name ends
// in a separator.
EntryKind entryKind(zip_t* archive, zip_uint64_t index, const QString& storedName) {
    EntryKind kind;
    if (storedName.endsWith(QLatin1Char('/')) || storedName.endsWith(QLatin1Char('\\'))) {
        kind.RegularFile = false;
        kind.Directory = true;
    }
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0 || system != kUnixSystem)
        return kind;
    const mode_t mode = mode_t(attributes >> 16);
    if ((mode & S_IFMT) != 0 && (mode & S_IFMT) != S_IFREG)
        kind.RegularFile = false;
    if ((mode & S_IFMT) == S_IFDIR)
        kind.Directory = true;
    kind.Executable = (mode & S_IXUSR) != 0;
    return kind;
}

bool climbsOrIsAbsolute(const QString& storedName) {
    if (storedName.startsWith(QLatin1Char('/')) || storedName.startsWith(QLatin1Char('\\')) ||
        (storedName.size() >= 2 && storedName.at(1) == QLatin1Char(':')))
        return true;
    QString parts = storedName;
    parts.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return parts.split(QLatin1Char('/')).contains(QLatin1String(".."));
}

QString storedNameAt(zip_t* archive, zip_uint64_t index) {
    const char* stored = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    if (stored == nullptr)
        fail(libraryText(zip_get_error(archive)));
    return QString::fromUtf8(stored);
}

void refuseUnsafeEntries(zip_t* archive, zip_int64_t count) {
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString storedName = storedNameAt(archive, zip_uint64_t(i));
        const EntryKind kind = entryKind(archive, zip_uint64_t(i), storedName);
        if (climbsOrIsAbsolute(storedName))
            fail(QStringLiteral("the archive names a file outside its folder: %1").arg(storedName));
        if (!kind.RegularFile && !kind.Directory)
            fail(QStringLiteral("the archive holds a link or special file: %1").arg(storedName));
    }
}

bool isUsableName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
}

class TargetFile {
public:
    // Removes whatever holds the name (a link is removed, not followed) and creates the file
    // anew, refusing to open through a link that appears in between.
    TargetFile(const QString& path, bool executable) : FPath(path) {
        const QByteArray name = QFile::encodeName(path);
        if (::unlink(name.constData()) != 0 && errno != ENOENT)
            fail(QStringLiteral("cannot replace %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        FDescriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             executable ? 0755 : 0644);
        if (FDescriptor < 0)
            fail(QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    ~TargetFile() {
        if (FDescriptor >= 0)
            ::close(FDescriptor);
        if (!FComplete)
            ::unlink(QFile::encodeName(FPath).constData());
    }
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;

    void write(const char* data, size_t length) {
        while (length > 0) {
            const ssize_t written = ::write(FDescriptor, data, length);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                fail(QStringLiteral("cannot write %1: %2").arg(FPath, QString::fromLocal8Bit(std::strerror(errno))));
            data += written;
            length -= size_t(written);
        }
    }
    void finish() {
        const int descriptor = std::exchange(FDescriptor, -1);
        if (::close(descriptor) != 0)
            fail(QStringLiteral("cannot write %1: %2").arg(FPath, QString::fromLocal8Bit(std::strerror(errno))));
        FComplete = true;
    }

private:
    QString FPath;
    int FDescriptor = -1;
    bool FComplete = false;
};

// Copies one entry, counting its bytes against what the archive may still write. The library
// checks the checksum at the end of the entry and reports a short or altered one as an error.
void extractEntry(zip_t* archive, zip_uint64_t index, const QString& target, bool executable, int64_t& budget) {
    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        fail(libraryText(zip_get_error(archive)));
    TargetFile file(target, executable);
    std::array<char, 65536> buffer{};
    zip_int64_t read = 0;
    while ((read = zip_fread(entry.get(), buffer.data(), buffer.size())) > 0) {
        budget -= read;
        if (budget < 0)
            fail(QStringLiteral("the archive unpacks to more than its bound"));
        file.write(buffer.data(), size_t(read));
    }
    if (read < 0)
        fail(libraryText(zip_file_get_error(entry.get())));
    file.finish();
}

void extractAll(const TUnzipRequest& request) {
    const QDir folder(request.sDestFolder);
    if (!QFileInfo(request.sDestFolder).isDir())
        fail(QStringLiteral("folder not found: %1").arg(request.sDestFolder));
    const auto archive = openForReading(request.sZipFile);
    if (!request.sPassword.isEmpty() &&
        zip_set_default_password(archive.get(), request.sPassword.toLocal8Bit().constData()) != 0)
        fail(libraryText(zip_get_error(archive.get())));

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count > request.Limits.MaxEntries)
        fail(QStringLiteral("the archive holds %1 entries, more than its bound").arg(count));
    if (request.RefuseUnsafeEntries)
        refuseUnsafeEntries(archive.get(), count);
    const FileNameMask mask(request.sMask);
    const QString archivePath = QFileInfo(request.sZipFile).absoluteFilePath();
    int64_t budget = request.Limits.MaxTotalBytes;
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_uint64_t index = zip_uint64_t(i);
        const QString storedName = storedNameAt(archive.get(), index);
        const QString name = ZipEntryBaseName(storedName);
        const EntryKind kind = entryKind(archive.get(), index, storedName);
        if (!kind.RegularFile || !isUsableName(name) || !mask.matches(name))
            continue;
        const QString target = folder.absoluteFilePath(name);
        if (target == archivePath)
            continue;
        extractEntry(archive.get(), index, target, kind.Executable, budget);
    }
}

}  // namespace

QString ZipEntryBaseName(const QString& StoredName) {
    const qsizetype cut = std::max(StoredName.lastIndexOf(QLatin1Char('/')), StoredName.lastIndexOf(QLatin1Char('\\')));
    return StoredName.mid(cut + 1);
}

bool ExtractZipEntries(const TUnzipRequest& Request, QString& sReturnedError) {
    try {
        extractAll(Request);
        return true;
    } catch (const std::exception& error) {
        sReturnedError = QString::fromUtf8(error.what());
        return false;
    }
}
