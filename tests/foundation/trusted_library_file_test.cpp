#include "foundation/trusted_library_file.h"

#include "tests/support/program_log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSampleLibrary = QStringLiteral(ZR_FAKE_RTC_FOLDER "/libZandrexQUOL.so");

// Every way a library of ours could have been changed by someone else: the loader maps only the
// first, and each refusal is logged with its reason.
TEST(TrustedLibraryFile, OnlyALibraryNoOtherUserCouldChangeIsLoaded) {
    QTemporaryDir scratch;
    ::chmod(QFile::encodeName(scratch.path()).constData(), 0755);
    const bool root = ::geteuid() == 0;
    const auto setMode = [](const QString& path, mode_t mode) { ::chmod(QFile::encodeName(path).constData(), mode); };
    const struct {
        const char* what;
        std::function<void(const QString& folder, const QString& library)> spoil;
        QString refusal;  // empty: loaded
    } cases[] = {
        {"our own copy", [](const QString&, const QString&) {}, QString()},
        {"writable by the group", [&](const QString&, const QString& library) { setMode(library, 0664); },
         QStringLiteral(" can be written by other users")},
        {"writable by everyone", [&](const QString&, const QString& library) { setMode(library, 0666); },
         QStringLiteral(" can be written by other users")},
        {"a link to a good copy",
         [](const QString& folder, const QString& library) {
             QFile::rename(library, folder + QStringLiteral("/real.so"));
             QFile::link(folder + QStringLiteral("/real.so"), library);
         },
         QStringLiteral(" is a symbolic link")},
        {"in a folder anyone may write", [&](const QString& folder, const QString&) { setMode(folder, 0777); },
         QStringLiteral(" can be written by other users")},
        {"another user's", [](const QString&, const QString& library) { (void)::chown(QFile::encodeName(library).constData(), 65534, 65534); },
         QStringLiteral(" belongs to user id 65534")},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (QString::fromLatin1(c.what) == QLatin1String("another user's") && !root)
            continue;  // only root can give a file away
        const QString folder = scratch.filePath(QString::number(++number));
        ASSERT_TRUE(QDir().mkdir(folder));
        setMode(folder, 0755);
        const QString library = folder + QStringLiteral("/libZandrexQUOL.so");
        ASSERT_TRUE(QFile::copy(kSampleLibrary, library));
        setMode(library, 0755);
        c.spoil(folder, library);

        ProgramLogCapture log;
        QString reason;
        void* handle = LoadTrustedLibrary(library, RTLD_NOW | RTLD_LOCAL, reason);
        if (c.refusal.isEmpty()) {
            EXPECT_NE(handle, nullptr) << reason.toStdString();
            EXPECT_EQ(reason, QString());
        } else {
            EXPECT_EQ(handle, nullptr);
            EXPECT_TRUE(reason.endsWith(c.refusal)) << reason.toStdString();
            EXPECT_TRUE(log.text().contains(QStringLiteral("[LoadTrustedLibrary] refused ") + library + QStringLiteral(": ") + reason))
                << log.text().toStdString();
        }
        if (handle)
            ::dlclose(handle);
    }
}

TEST(TrustedLibraryFile, NoFileIsLoadedByARelativeOrMissingName) {
    ProgramLogCapture log;
    QString reason;
    EXPECT_EQ(LoadTrustedLibrary(QStringLiteral("libZandrexQUOL.so"), RTLD_NOW, reason), nullptr);
    EXPECT_TRUE(reason.contains(QStringLiteral("not an absolute path"))) << reason.toStdString();
    QTemporaryDir scratch;
    EXPECT_EQ(LoadTrustedLibrary(scratch.filePath(QStringLiteral("missing.so")), RTLD_NOW, reason), nullptr);
    EXPECT_TRUE(reason.contains(QStringLiteral("cannot be opened"))) << reason.toStdString();
}

}  // namespace
