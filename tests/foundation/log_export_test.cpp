#include "foundation/log_export.h"

#include "foundation/event_log_export.h"
#include "foundation/global_vars.h"
#include "foundation/ui_hooks.h"
#include "platform/clock.h"
#include "tests/support/finished_child_process.h"
#include "tests/support/manual_clock.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/recording_ui_hooks.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <stdexcept>
#include <zip.h>

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions = {}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    if (permissions)
        file.setPermissions(permissions);
}

QString utf16Text(const QByteArray& bytes) {
    if (!bytes.startsWith("\xFF\xFE"))
        return {};
    return QString(reinterpret_cast<const QChar*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

// The entries of an archive read with the password, or empty when any of them does not read.
QStringList readableEntries(const QString& path, const char* password) {
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (archive == nullptr)
        return {};
    zip_set_default_password(archive, password);
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        zip_file_t* entry = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (entry == nullptr || stat.encryption_method != ZIP_EM_AES_256) {
            names.clear();
            break;
        }
        zip_fclose(entry);
        names.append(QString::fromUtf8(stat.name));
    }
    zip_discard(archive);
    return names;
}

// 7zz's test of the archive with a password; -1 when 7zz is not installed.
int sevenZipTest(const QString& archive, const QString& password) {
    const QString tool = QStandardPaths::findExecutable("7zz");
    if (tool.isEmpty())
        return -1;
    const int exitCode = RunChildToEnd(tool, {"t", "-p" + password, archive}, {.timeout = std::chrono::seconds(60)}).exitCode;
    return exitCode < 0 ? 255 : exitCode;
}

class ThrowingZipper final : public IFolderZipper {
public:
    explicit ThrowingZipper(int& freed) : Freed(freed) {}
    ~ThrowingZipper() override { ++Freed; }
    bool ZipFolder(const TZipFolderRequest&, QString&) override { throw std::runtime_error("disk on fire"); }
    int& Freed;
};

class LogExport : public ::testing::Test {
protected:
    void SetUp() override {
        FOldPath = qgetenv("PATH");
        Clock::setClock(&FClock);
        UiHooks::install(&FUi);
        GV_DebugMode = true;
        GV_ProgramVersion = CT_ProgramVersionInfo{.Major = 4, .Minor = 6, .Release = 2, .Build = 1};
        ASSERT_TRUE(QDir().mkpath(logs()));
        GV_ProgramLogPath = logs() + "/";
        writeFile(logs() + "/Zandrex_remote_20261213.log", "started\n");
        ASSERT_TRUE(QDir().mkpath(FTemp.filePath("bin")));
        writeFile(FTemp.filePath("bin/journalctl"),
                  "#!/bin/sh\n"
                  "echo \"$*\" >> '" + FTemp.filePath("calls").toUtf8() + "'\n"
                  "for i in 1 2 3; do echo '{\"PRIORITY\":\"3\",\"_SYSTEMD_UNIT\":\"x.service\",\"MESSAGE\":\"failed <'$i'>\"}'; done\n",
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override {
        qputenv("PATH", FOldPath);
        LogExportArchiver::setFactory({});
        UiHooks::install(nullptr);
        Clock::setClock(nullptr);
        GV_ProgramLogPath = QString();
    }
    void pathOnly(const QString& folder) { qputenv("PATH", (folder + ":" + FOldPath).toUtf8()); }
    QString logs() const { return FTemp.filePath("data/Logs"); }
    QString exported() const { return FTemp.filePath("data/Exported/deeper"); }

    QTemporaryDir FTemp;
    ManualClock FClock;
    RecordingUiHooks FUi;
    QByteArray FOldPath;
};

}  // namespace

TEST_F(LogExport, TwoExportsWriteNumberedArchivesReadableOnlyWithThePassword) {
    pathOnly(FTemp.filePath("bin"));
    ASSERT_TRUE(GF_ExportAllLogs(exported()));
    ASSERT_TRUE(GF_ExportAllLogs(exported()));
    EXPECT_EQ(QDir(exported()).entryList(QDir::Files), QStringList({"ZandrexRemote-4621_1.zip", "ZandrexRemote-4621_2.zip"}));
    EXPECT_EQ(FUi.Journal.calls().filter("SetBusyCursor"),
              QStringList({"SetBusyCursor(true)", "SetBusyCursor(false)", "SetBusyCursor(true)", "SetBusyCursor(false)"}));

    const QString archive = exported() + "/ZandrexRemote-4621_1.zip";
    const QString stored = logs().mid(1) + "/";
    QStringList expected = {stored + "Application.xml", stored + "Microsoft-Windows-Backup.xml", stored + "System.xml",
                            stored + "Zandrex_remote_20261213.log"};
    QStringList entries = readableEntries(archive, kLogArchivePassword);
    entries.sort();
    EXPECT_EQ(entries, expected);
    EXPECT_TRUE(readableEntries(archive, "kw731-ZTA").isEmpty());
    if (const int tested = sevenZipTest(archive, kLogArchivePassword); tested != -1) {
        EXPECT_EQ(tested, 0);
        EXPECT_NE(sevenZipTest(archive, "kw731-ZTA"), 0);
    }

    const QString application = utf16Text(readFile(logs() + "/Application.xml"));
    EXPECT_TRUE(application.contains("<root>"));
    EXPECT_EQ(application.count("<Event>"), 3);
    EXPECT_TRUE(application.contains("<Message>failed &lt;3&gt;</Message>"));
    EXPECT_EQ(utf16Text(readFile(logs() + "/Microsoft-Windows-Backup.xml")).count("<Event>"), 0);
    const QList<QByteArray> calls = readFile(FTemp.filePath("calls")).trimmed().split('\n');
    ASSERT_EQ(calls.size(), 4);  // Application and System twice; the backup log has no journal
    for (const QByteArray& call : calls) {
        EXPECT_TRUE(call.contains("--no-pager") && call.contains("-r") && call.contains("-n 25") && call.contains("-p 0..3"))
            << call.toStdString();
    }
}

TEST_F(LogExport, WithoutJournalctlTheArchiveIsStillProduced) {
    ASSERT_TRUE(QDir().mkpath(FTemp.filePath("empty")));
    qputenv("PATH", FTemp.filePath("empty").toUtf8());
    EXPECT_FALSE(GF_EsportaLogEventiXml(logs() + "/Application.xml", "Application", 25, true));
    EXPECT_TRUE(GF_ExportAllLogs(exported()));
    EXPECT_FALSE(readableEntries(exported() + "/ZandrexRemote-4621_1.zip", kLogArchivePassword).isEmpty());
}

TEST_F(LogExport, AnUnusableDestinationGivesFalse) {
    pathOnly(FTemp.filePath("bin"));
    writeFile(FTemp.filePath("plain-file"), "x");
    EXPECT_FALSE(GF_ExportAllLogs(FTemp.filePath("plain-file/Exported")));
}

TEST_F(LogExport, AnArchiverThatRaisesGivesFalseAndIsFreed) {
    pathOnly(FTemp.filePath("bin"));
    int freed = 0;
    LogExportArchiver::setFactory([&] { return std::make_unique<ThrowingZipper>(freed); });
    ProgramLogCapture log;
    EXPECT_FALSE(GF_ExportAllLogs(exported()));
    EXPECT_EQ(freed, 1);
    EXPECT_TRUE(log.text().contains("[GF_ExportAllLogs] objZip EX disk on fire")) << log.text().toStdString();
    EXPECT_EQ(FUi.Journal.calls().filter("SetBusyCursor").last(), "SetBusyCursor(false)");
}
