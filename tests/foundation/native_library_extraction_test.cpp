// The start-up extraction against the program's own loader: this test program carries the
// fake real-time library as resource "ZANDC" and a language file, as the main program carries
// the real ones (zr_embed_rcdata in this folder's CMakeLists).
#include "foundation/global_vars.h"
#include "foundation/native_library_extraction.h"
#include "foundation/program_folders.h"
#include "foundation/rcdata_resources.h"
#include "platform/data_roots.h"
#include "tests/support/file_helpers.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/test_accounts.h"
#include "transport/rtc_library_binding.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString WithSeparator(const QString& folder) { return folder + QLatin1Char('/'); }

// The file the bound library was mapped from.
QString LoadedLibraryFile() {
    Dl_info info{};
    if (!RtcLibraryLoaded() || dladdr(reinterpret_cast<void*>(RtcApi().rtc_init), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
}

class NativeLibraryExtraction : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FUser.isValid() && FData.isValid() && FDebug.isValid());
        GV_UserFolder = WithSeparator(FUser.path());
        GV_ProgramDataFolder = WithSeparator(FData.path());
        GV_LangFolder = WithSeparator(FData.path() + QStringLiteral("/Lang"));
        QDir().mkpath(GV_LangFolder.get());
        GV_DebugDLLPath = QString();
    }
    void TearDown() override {
        UnloadRtcLibrary();
        RtcLibraryFolder = QString();
        GV_NativeLibFolder = QString();
        GV_DebugDLLPath = QString();
        GV_UserFolder = QString();
    }
    QString Load() {
        QString error;
        LoadRtcLibrary(error);
        return error;
    }

    QTemporaryDir FUser;
    QTemporaryDir FData;
    QTemporaryDir FDebug;
    ProgramLogCapture FLog;
};

TEST_F(NativeLibraryExtraction, TheProgramCarriesItsBlobsUnderTheirNames) {
    EXPECT_EQ(ReadRcDataResource(QStringLiteral("zandc")), ReadWholeFile(QStringLiteral(ZR_FAKE_RTC_FOLDER "/libZandrexQUOL.so")));
    const std::optional<QByteArray> english = ReadRcDataResource(QStringLiteral("LANGENGLISH"));
    ASSERT_TRUE(english.has_value());
    EXPECT_TRUE(english->startsWith(QByteArray("\xFF\xFE[\0M\0", 6))) << "UTF-16LE with byte-order mark";
}

TEST_F(NativeLibraryExtraction, WithoutDebugFolderTheClientLoadsTheExtractedCopy) {
    GV_DebugMode = true;  // the version line is a debug line
    GF_ExtractDLLs();
    GV_DebugMode = false;
    const QString extracted = FUser.filePath(kRtcLibraryFile);
    EXPECT_EQ(ReadWholeFile(extracted), *ReadRcDataResource(QStringLiteral("ZANDC")));
    EXPECT_EQ(RtcLibraryFolder.get(), GV_UserFolder.get());
    EXPECT_EQ(GV_NativeLibFolder.get(), GV_UserFolder.get());
    EXPECT_EQ(Load(), QString());
    EXPECT_EQ(LoadedLibraryFile(), QFileInfo(extracted).canonicalFilePath());

    // The language files the program carries are written under their resource names.
    EXPECT_EQ(ReadWholeFile(GV_LangFolder.get() + QStringLiteral("LangEnglish")), *ReadRcDataResource(QStringLiteral("LangEnglish")));
    const QString log = FLog.text();
    EXPECT_TRUE(log.contains(QStringLiteral("[GF_ExtractDLLs] libZandrexQUOL.so Version: 4."))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("LangSpanish Resource EX"))) << "a language the program lacks is logged";
}

TEST_F(NativeLibraryExtraction, WithDebugFolderNothingIsExtractedAndTheClientLoadsFromThatFolder) {
    const QString debugCopy = FDebug.filePath(kRtcLibraryFile);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZR_FAKE_RTC_FOLDER "/libZandrexQUOL.so"), debugCopy));
    GV_DebugDLLPath = FDebug.path();
    GF_ExtractDLLs();
    EXPECT_FALSE(QFileInfo::exists(FUser.filePath(kRtcLibraryFile)));
    EXPECT_EQ(RtcLibraryFolder.get(), WithSeparator(FDebug.path()));
    EXPECT_EQ(GV_NativeLibFolder.get(), WithSeparator(FDebug.path()));
    EXPECT_EQ(Load(), QString());
    EXPECT_EQ(LoadedLibraryFile(), QFileInfo(debugCopy).canonicalFilePath());
}

TEST_F(NativeLibraryExtraction, ALibraryOthersCanWriteIsRefusedAndTheInstalledOneIsLoaded) {
    const QString programFolder = WithSeparator(QCoreApplication::applicationDirPath());
    const QString debugCopy = FDebug.filePath(kRtcLibraryFile);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZR_FAKE_RTC_FOLDER "/libZandrexQUOL.so"), debugCopy));
    const struct {
        const char* what;
        QString path;
        mode_t mode;
        bool debug;
    } cases[] = {
        {"a debug library anyone may write", debugCopy, 0666, true},
        {"a debug folder anyone may write", FDebug.path(), 0777, true},
        {"a user folder anyone may write", FUser.path(), 0777, false},
    };
    for (const auto& c : cases) {
        struct stat before {};
        ::stat(QFile::encodeName(c.path).constData(), &before);
        ::chmod(QFile::encodeName(c.path).constData(), c.mode);
        GV_DebugDLLPath = c.debug ? FDebug.path() : QString();
        GF_ExtractDLLs();
        EXPECT_EQ(RtcLibraryFolder.get(), QString()) << c.what;
        EXPECT_EQ(GV_NativeLibFolder.get(), programFolder) << c.what;
        EXPECT_TRUE(FLog.text().contains(QStringLiteral("can be written by other users; loading the installed copy"))) << c.what;
        // The loader goes to the program's own folder, where this test program has no library.
        EXPECT_EQ(Load(), QStringLiteral("Can not find dll in ") + programFolder + kRtcLibraryFile) << c.what;
        ::chmod(QFile::encodeName(c.path).constData(), before.st_mode & 07777);
    }
}

TEST_F(NativeLibraryExtraction, ALibraryOfAnotherUserIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    const QString debugCopy = FDebug.filePath(kRtcLibraryFile);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZR_FAKE_RTC_FOLDER "/libZandrexQUOL.so"), debugCopy));
    ASSERT_EQ(::chown(QFile::encodeName(debugCopy).constData(), 65534, 65534), 0);
    GV_DebugDLLPath = FDebug.path();
    GF_ExtractDLLs();
    EXPECT_EQ(RtcLibraryFolder.get(), QString());
    EXPECT_TRUE(FLog.text().contains(debugCopy + QStringLiteral(" belongs to user id 65534; loading the installed copy")))
        << FLog.text().toStdString();
}

// The folder was chosen while the library in it was sound; whatever happens to the file before
// the client loads it is judged again on the file that is mapped.
TEST_F(NativeLibraryExtraction, ALibraryChangedAfterExtractionIsRefusedWhenLoaded) {
    GF_ExtractDLLs();
    ASSERT_EQ(RtcLibraryFolder.get(), GV_UserFolder.get());
    const QString extracted = FUser.filePath(kRtcLibraryFile);
    ::chmod(QFile::encodeName(extracted).constData(), 0666);
    const QString error = Load();
    EXPECT_TRUE(error.contains(extracted + QStringLiteral(" can be written by other users"))) << error.toStdString();
    EXPECT_FALSE(RtcLibraryLoaded());
    EXPECT_TRUE(FLog.text().contains(QStringLiteral("[LoadTrustedLibrary] refused ") + extracted)) << FLog.text().toStdString();
}

// The start-up as an installed program runs it: folders first, then the libraries. Another local
// user can neither put a file of their own in place of an extracted library nor move one aside.
TEST_F(NativeLibraryExtraction, AnotherUserCannotReplaceAnExtractedLibrary) {
    QString whyNot;
    const auto accounts = FindTestAccounts(whyNot);
    if (!accounts)
        GTEST_SKIP() << whyNot.toStdString();
    QTemporaryDir dataRoot;
    ::chmod(QFile::encodeName(dataRoot.path()).constData(), 0755);
    DataRoots::setDataRoot(dataRoot.path());
    ASSERT_TRUE(GF_CreateProgramFolders());
    GF_ExtractDLLs();
    DataRoots::setDataRoot({});
    const QString recorder = GV_ProgramDataFolder.get() + kVideoRecorderLibraryFile;
    const QString client = GV_NativeLibFolder.get() + kRtcLibraryFile;
    ASSERT_TRUE(QFileInfo::exists(recorder));
    ASSERT_TRUE(QFileInfo::exists(client));
    EXPECT_EQ(RtcLibraryFolder.get(), GV_UserFolder.get());

    const QStringList asUser{QStringLiteral("--as"), accounts->plain.name};
    for (const QString& library : {recorder, client}) {
        SCOPED_TRACE(library.toStdString());
        EXPECT_EQ(RunRightsProbe(asUser + QStringList{QStringLiteral("create"), library + QStringLiteral(".planted"),
                                                      QStringLiteral("755")}),
                  QStringLiteral("failed 13"));
        EXPECT_EQ(RunRightsProbe(asUser + QStringList{QStringLiteral("rename"), library, library + QStringLiteral(".aside")}),
                  QStringLiteral("failed 13"));
        EXPECT_EQ(RunRightsProbe(asUser + QStringList{QStringLiteral("append"), library}), QStringLiteral("failed 13"));
        EXPECT_EQ(ReadWholeFile(library), *ReadRcDataResource(library == client ? QStringLiteral("ZANDC") : QStringLiteral("VidRecDLL")));
    }
    EXPECT_EQ(Load(), QString());
}

}  // namespace
