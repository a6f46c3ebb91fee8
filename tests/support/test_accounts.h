#pragma once
// The two local accounts the rights tests use (made by the test_users fixture when the tests run
// as root), and the second process that takes their identities.

#include "tests/support/finished_child_process.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <pwd.h>
#include <unistd.h>

struct TestAccount {
    QString name;
    QString password;
};

struct TestAccounts {
    TestAccount admin;  // member of "sudo"
    TestAccount plain;
};

// The accounts, or why they are missing (for GTEST_SKIP).
inline std::optional<TestAccounts> FindTestAccounts(QString& whyNot) {
    if (::geteuid() != 0) {
        whyNot = QStringLiteral("needs root: the test accounts and other identities can only be made by root");
        return std::nullopt;
    }
    TestAccounts accounts{{qEnvironmentVariable("ZR_TEST_ADMIN_USER"), qEnvironmentVariable("ZR_TEST_ADMIN_PASSWORD")},
                          {qEnvironmentVariable("ZR_TEST_PLAIN_USER"), qEnvironmentVariable("ZR_TEST_PLAIN_PASSWORD")}};
    const auto exists = [](const QString& name) { return !name.isEmpty() && ::getpwnam(name.toLocal8Bit().constData()); };
    if (!exists(accounts.admin.name) || !exists(accounts.plain.name)) {
        whyNot = QStringLiteral("the test accounts are missing: run through ctest, whose test_users fixture makes them");
        return std::nullopt;
    }
    return accounts;
}

// Runs the rights probe with the arguments; its standard output, trimmed ("" when it failed).
inline QString RunRightsProbe(const QStringList& arguments) {
    const FinishedChild probe =
        RunChildToEnd(qEnvironmentVariable("ZR_BUILD_BIN") + QStringLiteral("/../tests/zr_rights_probe"), arguments);
    return QString::fromLocal8Bit(QByteArray::fromStdString(probe.output)).trimmed();
}
