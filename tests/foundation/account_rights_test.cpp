#include "foundation/account_rights.h"

#include "tests/support/fake_machine_identity.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/fake_policy_values.h"
#include "tests/support/folder_access_lists.h"
#include "tests/support/test_accounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

namespace {

const QString PolicyKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System");

TEST(AccountRightsTest, UserAccountControlFollowsTheStoredPolicyValue) {
    struct Case {
        const char* name;
        std::optional<int32_t> value;
        bool queryFails;
        bool enabled;
    };
    const Case cases[] = {
        {"missing value", std::nullopt, false, true},
        {"one", 1, false, true},
        {"zero", 0, false, false},
        {"two", 2, false, false},
        {"unreadable store", std::nullopt, true, true},
    };
    for (const Case& c : cases) {
        FakePolicyValues policies;
        if (c.value)
            policies.values.insert(QStringLiteral("EnableLUA"), *c.value);
        policies.queryFails = c.queryFails;
        EXPECT_EQ(WF_IsUACEnabled(policies), c.enabled) << c.name;
        EXPECT_EQ(policies.openKeys, 0) << c.name;
    }
}

TEST(AccountRightsTest, ReadingAPolicyValueFailsOnAMissingValueOrAnotherKey) {
    FakePolicyValues policies;
    policies.values.insert(QStringLiteral("EnableLUA"), 0);
    int32_t value = -1;
    EXPECT_TRUE(WF_ReadRegistryInteger(policies, QStringLiteral("\\") + PolicyKey, QStringLiteral("EnableLUA"), value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(WF_ReadRegistryInteger(policies, PolicyKey, QStringLiteral("SoftwareSASGeneration"), value));
    EXPECT_FALSE(WF_ReadRegistryInteger(policies, QStringLiteral("SOFTWARE\\Other"), QStringLiteral("EnableLUA"), value));
    policies.opens = false;
    EXPECT_FALSE(WF_ReadRegistryInteger(policies, PolicyKey, QStringLiteral("EnableLUA"), value));
}

TEST(AccountRightsTest, AccountsHaveTheirIdentifierTexts) {
    FakeMachineIdentity identity(QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"));
    const struct {
        const char* account;
        const char* sid;
    } cases[] = {
        {"SYSTEM", "S-1-5-18"},
        {"system", "S-1-5-18"},
        {"Everyone", "S-1-1-0"},
        {"Administrators", "S-1-5-32-544"},
        // 0x0f1e2d3c, 0x4b5a6978, 0x8796a5b4 in decimal, then the user id
        {"root", "S-1-5-21-253635900-1264216440-2274796980-0"},
    };
    for (const auto& c : cases) {
        QString sid;
        EXPECT_TRUE(WF_GetAccountSid(QString::fromLatin1(c.account), sid)) << c.account;
        EXPECT_EQ(sid, QString::fromLatin1(c.sid)) << c.account;
    }
    QString sid;
    EXPECT_FALSE(WF_GetAccountSid(QStringLiteral("no-such-account-zr"), sid));
    EXPECT_EQ(WF_GetEveryoneName(), QStringLiteral("Everyone"));
}

// Each identity runs in its own process, as the program would start under it.
TEST(AccountRightsTest, OnlyRootWithTheServiceMarkIsTheSystemAccount) {
    QString whyNot;
    const auto accounts = FindTestAccounts(whyNot);
    if (!accounts)
        GTEST_SKIP() << whyNot.toStdString();
    const auto sidOf = [](const QString& name) {
        QString sid;
        WF_GetAccountSid(name, sid);
        return sid;
    };
    const struct {
        const char* identity;
        QStringList options;
        QString expected;
    } cases[] = {
        {"plain root", {}, QStringLiteral("admin=1 elevated=1 system=0 sid=") + sidOf(QStringLiteral("root"))},
        {"root with the mark", {QStringLiteral("--mark")}, QStringLiteral("admin=1 elevated=1 system=1 sid=S-1-5-18")},
        {"non-root with the mark", {QStringLiteral("--as"), accounts->admin.name, QStringLiteral("--mark")},
         QStringLiteral("admin=1 elevated=0 system=0 sid=") + sidOf(accounts->admin.name)},
        {"test administrator", {QStringLiteral("--as"), accounts->admin.name},
         QStringLiteral("admin=1 elevated=0 system=0 sid=") + sidOf(accounts->admin.name)},
        {"test user", {QStringLiteral("--as"), accounts->plain.name},
         QStringLiteral("admin=0 elevated=0 system=0 sid=") + sidOf(accounts->plain.name)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunRightsProbe(c.options + QStringList{QStringLiteral("facts")}), c.expected) << c.identity;
}

// A folder every account can reach, removed with its content at the end.
class SharedFolder {
public:
    SharedFolder() : FPath(QDir::temp().filePath(QStringLiteral("zr-rights-XXXXXX")).toLocal8Bit()) {
        if (::mkdtemp(FPath.data()))
            ::chmod(FPath.constData(), 0755);
    }
    ~SharedFolder() { QDir(path()).removeRecursively(); }
    QString path() const { return QString::fromLocal8Bit(FPath); }

private:
    QByteArray FPath;
};

TEST(AccountRightsTest, AFolderKeptToItsOwnerIsClosedToAnotherUser) {
    QString whyNot;
    const auto accounts = FindTestAccounts(whyNot);
    if (!accounts)
        GTEST_SKIP() << whyNot.toStdString();
    SharedFolder shared;
    const QString kept = shared.path() + QStringLiteral("/kept");
    ASSERT_TRUE(QDir().mkpath(kept));
    ASSERT_TRUE(OpenFolderToEveryone(kept));
    const QStringList asPlain{QStringLiteral("--as"), accounts->plain.name};
    ASSERT_EQ(RunRightsProbe(asPlain + QStringList{QStringLiteral("create"), kept + QStringLiteral("/before"), QStringLiteral("600")}),
              QStringLiteral("ok"));

    ASSERT_TRUE(KeepFolderToOwner(kept, 0755));
    EXPECT_EQ(RunRightsProbe(asPlain + QStringList{QStringLiteral("create"), kept + QStringLiteral("/after"), QStringLiteral("600")}),
              QStringLiteral("failed 13"));
    // What the user left there before can no longer be replaced or moved.
    EXPECT_EQ(RunRightsProbe(asPlain + QStringList{QStringLiteral("rename"), kept + QStringLiteral("/before"),
                                                   kept + QStringLiteral("/moved")}),
              QStringLiteral("failed 13"));
    EXPECT_FALSE(HasExtendedAcl(kept));

    // Root takes over a folder of the program that another account owns.
    const QString taken = shared.path() + QStringLiteral("/taken");
    ASSERT_TRUE(QDir().mkpath(taken));
    const passwd* user = ::getpwnam(accounts->plain.name.toLocal8Bit().constData());
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(::chown(QFile::encodeName(taken).constData(), user->pw_uid, user->pw_gid), 0);
    ASSERT_TRUE(KeepFolderToOwner(taken, 0755));
    struct stat facts {};
    ASSERT_EQ(::stat(QFile::encodeName(taken).constData(), &facts), 0);
    EXPECT_EQ(facts.st_uid, 0u);
}

TEST(AccountRightsTest, AFolderIsNarrowedNeverWidenedAndOnlyARealFolderIsChanged) {
    QTemporaryDir scratch;
    const QString folder = scratch.filePath(QStringLiteral("folder"));
    const QString narrow = scratch.filePath(QStringLiteral("narrow"));
    const QString file = scratch.filePath(QStringLiteral("library.so"));
    const QString link = scratch.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(narrow));
    QFile created(file);
    ASSERT_TRUE(created.open(QIODevice::WriteOnly));
    created.close();
    ASSERT_TRUE(QFile::link(folder, link));
    ASSERT_TRUE(OpenFolderToEveryone(folder));
    ::chmod(QFile::encodeName(narrow).constData(), 0700);
    ::chmod(QFile::encodeName(file).constData(), 0666);

    EXPECT_FALSE(KeepFolderToOwner(file, 0755));
    EXPECT_FALSE(KeepFolderToOwner(link, 0755));
    EXPECT_FALSE(KeepFolderToOwner(scratch.filePath(QStringLiteral("missing")), 0755));
    EXPECT_EQ(QFileInfo(file).permissions() & QFileDevice::WriteOther, QFileDevice::WriteOther);
    EXPECT_TRUE(HasExtendedAcl(folder));

    ASSERT_TRUE(KeepFolderToOwner(folder, 0750));
    ASSERT_TRUE(KeepFolderToOwner(narrow, 0755));
    const auto modeOf = [](const QString& path) {
        struct stat facts {};
        ::stat(QFile::encodeName(path).constData(), &facts);
        return facts.st_mode & 07777;
    };
    EXPECT_EQ(modeOf(folder), 0750u);
    EXPECT_EQ(modeOf(narrow), 0700u);
    EXPECT_FALSE(HasExtendedAcl(folder));
}

}  // namespace
