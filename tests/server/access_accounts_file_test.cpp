#include "server/access_accounts_file.h"

#include "foundation/global_vars.h"
#include "foundation/ini_text_encoding.h"
#include "foundation/rebranding_values.h"
#include "tests/server/identity_fixture.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/rcdata_resource_fixture.h"
#include "tests/support/rebranding_resource.h"

#include <QDir>
#include <QFile>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>

namespace {

class AccessAccountsFile : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return Folder.filePath(name); }
    void Write(const QString& name, const QByteArray& bytes) { ASSERT_TRUE(WriteWholeFile(Path(name), bytes)); }
    // Modification time: `age` seconds before a fixed moment.
    void SetAge(const QString& name, int age) {
        const auto when = std::filesystem::file_time_type(std::chrono::seconds(1'800'000'000 - age));
        std::filesystem::last_write_time(Path(name).toStdString(), when);
    }

    QTemporaryDir Folder;
};

TEST_F(AccessAccountsFile, ReadsTheFormerGuidAndPasswordOfAnAccessAccountFile) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"8-bit text", OldAccessAccountsIni(QStringLiteral("5d1f"), QStringLiteral("c2VjcmV0"))},
        {"UTF-16 with byte-order mark",
         EncodeIniText(QString::fromUtf8(OldAccessAccountsIni(QStringLiteral("5d1f"), QStringLiteral("c2VjcmV0"))),
                       IniTextEncoding::Utf16Le)},
        {"quoted values, other letter case of the names",
         "[access_accounts]\n[Settings]\nguid = \"5d1f\"\nhp=\"c2VjcmV0\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(QStringLiteral("old.ini"), c.bytes);
        const std::optional<OldAccessSettings> settings = ReadOldAccessSettings(Path(QStringLiteral("old.ini")));
        ASSERT_TRUE(settings.has_value());
        EXPECT_EQ(settings->Guid, QStringLiteral("5d1f"));
        EXPECT_EQ(settings->EncryptedPassword, QStringLiteral("c2VjcmV0"));
    }
}

TEST_F(AccessAccountsFile, AnythingButASmallAccessAccountFileReadsAsNone) {
    ProgramLogCapture log;
    Write(QStringLiteral("no_accounts.ini"), "[SETTINGS]\nGUID=5d1f\nHP=c2VjcmV0\n");
    QByteArray huge = OldAccessAccountsIni(QStringLiteral("5d1f"), QStringLiteral("c2VjcmV0"));
    huge.append(QByteArray(kMaxAccessAccountsFileBytes, ';'));
    Write(QStringLiteral("huge.ini"), huge);
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("folder.ini")));
    ASSERT_EQ(::mkfifo(Path(QStringLiteral("pipe.ini")).toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path(QStringLiteral("zero.ini"))));

    for (const char* name : {"missing.ini", "no_accounts.ini", "huge.ini", "folder.ini", "pipe.ini", "zero.ini"})
        EXPECT_FALSE(ReadOldAccessSettings(Path(QLatin1String(name))).has_value()) << name;
    EXPECT_TRUE(log.text().contains(QStringLiteral("not a readable access-account file, skipped: ") + Path("huge.ini")));
}

TEST_F(AccessAccountsFile, HostileBytesReadWithoutHarm) {
    // Unbalanced brackets, NUL bytes, invalid UTF-8, a long value and bare line ends.
    QByteArray bytes("[ACCESS_ACCOUNTS\n[ACCESS_ACCOUNTS]\n");
    bytes += QByteArray(3, '\0') + "=\n[SETTINGS]\nGUID=" + QByteArray(5000, 'g');
    bytes += "\r\r\nHP\n=\n[SETTINGS\n\xc3\x28\xa0\xa1=\x80\n";
    Write(QStringLiteral("hostile.ini"), bytes);
    const std::optional<OldAccessSettings> settings = ReadOldAccessSettings(Path(QStringLiteral("hostile.ini")));
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->Guid, QString(5000, u'g'));
    EXPECT_EQ(settings->EncryptedPassword, QString());
}

TEST_F(AccessAccountsFile, AProgramThatIsNotRebrandedUsesItsOwnName) {
    Write(QStringLiteral("Other.ini"), OldAccessAccountsIni(QStringLiteral("5d1f"), QString()));
    EXPECT_EQ(GF_GetAccessAccountsIniName(Folder.path()), QStringLiteral("ZandrexRemote.ini"));
}

// A partner's build whose display name is "Acme Remote Desk".
class RebrandedAccessAccountsFile : public AccessAccountsFile {
protected:
    void SetUp() override {
        ASSERT_TRUE(Resource.ok()) << Resource.error().toStdString();
        GF_LoadRebrandingIni();
        GV_bIsRebranded = GF_IsRebrandedBuild();
        ASSERT_TRUE(GV_bIsRebranded.load());
    }
    void TearDown() override {
        GV_RebrandingIni = nullptr;
        GV_bIsRebranded = false;
    }

    RcDataResourceFixture Resource{
        QStringLiteral("REBR"),
        RebrandingResource({{QStringLiteral("an"), QStringLiteral("Acme Remote Desk")},
                            {QStringLiteral("ci"), QStringLiteral("Acme Ltd|https://acme.example|help@acme.example|1")}})};
};

TEST_F(RebrandedAccessAccountsFile, TheNewestAccessAccountFileOfTheFolderIsChosen) {
    const QByteArray accounts = OldAccessAccountsIni(QStringLiteral("5d1f"), QString());
    EXPECT_EQ(GF_GetAccessAccountsIniName(Folder.path()), QStringLiteral("AcmeRemoteDesk.ini")) << "none: the default";

    Write(QStringLiteral("b_older.ini"), accounts);
    SetAge(QStringLiteral("b_older.ini"), 300);
    Write(QStringLiteral("c_newer.ini"), accounts);
    SetAge(QStringLiteral("c_newer.ini"), 100);
    Write(QStringLiteral("d_same_age.ini"), accounts);
    SetAge(QStringLiteral("d_same_age.ini"), 100);
    Write(QStringLiteral("a_newest_without_section.ini"), "[SETTINGS]\nGUID=1\n");
    SetAge(QStringLiteral("a_newest_without_section.ini"), 0);
    Write(QStringLiteral("newest_accounts.txt"), accounts);
    SetAge(QStringLiteral("newest_accounts.txt"), 0);
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("newest_folder.ini")));
    ASSERT_EQ(::mkfifo(Path(QStringLiteral("newest_pipe.ini")).toLocal8Bit().constData(), 0600), 0);
    QByteArray huge = accounts + QByteArray(kMaxAccessAccountsFileBytes, ';');
    Write(QStringLiteral("newest_huge.ini"), huge);
    SetAge(QStringLiteral("newest_huge.ini"), 0);

    EXPECT_EQ(GF_GetAccessAccountsIniName(Folder.path()), QStringLiteral("c_newer.ini"));
}

}  // namespace
