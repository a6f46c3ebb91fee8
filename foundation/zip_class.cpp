#include "foundation/zip_class.h"

#include "foundation/file_name_mask.h"
#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "platform/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <array>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <zip.h>

namespace {

// Zipping and unzipping pause after closing their archive, as the program always has.
constexpr std::chrono::milliseconds kPauseBeforeVerification{500};
constexpr int kFastestDeflate = 1;

struct ArchiveDiscarder {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchiveHandle = std::unique_ptr<zip_t, ArchiveDiscarder>;

struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

QString openErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

ArchiveHandle openArchive(const QString& path, int flags) {
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), flags, &code);
    if (archive == nullptr)
        fail(QStringLiteral("cannot open %1: %2").arg(path, openErrorText(code)));
    return ArchiveHandle(archive);
}

QString entryName(const QFileInfo& file, ZipStorePath mode) {
    if (mode == ZipStorePath::NoPaths)
        return file.fileName();
    QString path = file.absoluteFilePath();
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path;
}

// Work files go to the program's temporary folder when it is set, the system's otherwise.
QString workFolderTemplate() {
    QString base = GV_ProgramTempFolder.get();
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("zip-XXXXXX"));
}

void addFile(zip_t* archive, const QFileInfo& file, const QString& snapshot, const TZipFolderRequest& request) {
    if (!QFile::copy(file.absoluteFilePath(), snapshot))
        fail(QStringLiteral("cannot read %1").arg(file.absoluteFilePath()));
    zip_source_t* source = zip_source_file(archive, QFile::encodeName(snapshot).constData(), 0, -1);
    if (source == nullptr)
        fail(QString::fromUtf8(zip_strerror(archive)));
    const zip_int64_t index = zip_file_add(archive, entryName(file, request.iStorePath).toUtf8().constData(), source,
                                           ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        fail(QString::fromUtf8(zip_strerror(archive)));
    }
    if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, kFastestDeflate) != 0)
        fail(QString::fromUtf8(zip_strerror(archive)));
    if (!request.sPassword.isEmpty() &&
        zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, request.sPassword.toLocal8Bit().constData()) != 0)
        fail(QString::fromUtf8(zip_strerror(archive)));
}

void writeArchive(const TZipFolderRequest& request) {
    const QDir folder(request.sFolderToZip);
    if (!folder.exists())
        fail(QStringLiteral("folder not found: %1").arg(request.sFolderToZip));
    if (!request.sPassword.isEmpty() && zip_encryption_method_supported(ZIP_EM_AES_256, 1) == 0)
        fail(QStringLiteral("AES-256 is not available"));
    QTemporaryDir work(workFolderTemplate());
    if (!work.isValid())
        fail(QStringLiteral("cannot create a work folder: %1").arg(work.errorString()));

    const FileNameMask mask(request.sMask);
    const QString archivePath = QFileInfo(request.sZipFile).absoluteFilePath();
    ArchiveHandle archive = openArchive(request.sZipFile, ZIP_CREATE | ZIP_TRUNCATE);
    int copies = 0;
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (!mask.matches(file.fileName()) || file.absoluteFilePath() == archivePath)
            continue;
        addFile(archive.get(), file, work.filePath(QString::number(copies++)), request);
    }
    if (zip_close(archive.get()) != 0)
        fail(QString::fromUtf8(zip_strerror(archive.get())));
    archive.release();
}

void readEveryEntry(zip_t* archive) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::array<char, 65536> buffer{};
    for (zip_int64_t index = 0; index < count; ++index) {
        std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive, zip_uint64_t(index), 0));
        if (!entry)
            fail(QString::fromUtf8(zip_strerror(archive)));
        zip_int64_t read = 0;
        while ((read = zip_fread(entry.get(), buffer.data(), buffer.size())) > 0) {
        }
        if (read < 0)
            fail(QString::fromUtf8(zip_file_strerror(entry.get())));
    }
}

}  // namespace

bool TZIP_CLASS::ZipFolder(const TZipFolderRequest& Request, QString& sReturnedError) {
    sReturnedError.clear();
    try {
        writeArchive(Request);
    } catch (const std::exception& error) {
        sReturnedError = QString::fromUtf8(error.what());
        return false;
    }
    Clock::sleepFor(kPauseBeforeVerification);
    return VerifyArchive(Request.sZipFile, Request.sPassword, sReturnedError);
}

bool TZIP_CLASS::UnzipFiles(const TUnzipRequest& Request, QString& sReturnedError) {
    if (!ExtractZipEntries(Request, sReturnedError))
        return false;
    Clock::sleepFor(kPauseBeforeVerification);
    return true;
}

bool TZIP_CLASS::VerifyZipFile(const QString& sZipFileFullPath, QString& sReturnedError, bool /*bCompareNumFiles*/,
                               const QString& sPassword) {
    if (!QFileInfo::exists(sZipFileFullPath)) {
        sReturnedError = LF_TradStr(QStringLiteral("The zip file does not exist. Unable to verify"));
        return false;
    }
    if (!VerifyArchive(sZipFileFullPath, sPassword, sReturnedError))
        return false;
    sReturnedError.clear();
    return true;
}

bool TZIP_CLASS::VerifyArchive(const QString& ZipFile, const QString& Password, QString& sReturnedError) {
    try {
        if (!QFileInfo(ZipFile).isFile())
            fail(QStringLiteral("archive not found: %1").arg(ZipFile));
        ArchiveHandle archive = openArchive(ZipFile, ZIP_RDONLY | ZIP_CHECKCONS);
        if (!Password.isEmpty() && zip_set_default_password(archive.get(), Password.toLocal8Bit().constData()) != 0)
            fail(QString::fromUtf8(zip_strerror(archive.get())));
        readEveryEntry(archive.get());
        return true;
    } catch (const std::exception& error) {
        sReturnedError = QString::fromUtf8(error.what());
        return false;
    }
}
