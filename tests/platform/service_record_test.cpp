#include "platform/service_record.h"

#include <gtest/gtest.h>

namespace {

ServiceRecord SampleRecord() {
    ServiceRecord record;
    record.config = {QStringLiteral("ZandrexService"), QStringLiteral("Zandrex Remote Service ü"),
                     QStringLiteral("\"/opt/zandrex remote/ZandrexRemoteService\" -SERVICE x=1"), QStringLiteral("svcuser")};
    record.deletePending = true;
    record.processId = 4242;
    record.processStartTicks = 123456789012ULL;
    record.program = QStringLiteral("/opt/zandrex remote/ZandrexRemoteService");
    record.startedAtNanoseconds = -17;
    record.stopRequested = true;
    return record;
}

TEST(ServiceRecordTest, WhatIsWrittenReadsBackWhole) {
    const ServiceRecord written = SampleRecord();
    const std::optional<ServiceRecord> read = ParseServiceRecord(WriteServiceRecord(written));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->config.name, written.config.name);
    EXPECT_EQ(read->config.displayName, written.config.displayName);
    EXPECT_EQ(read->config.binaryPath, written.config.binaryPath);
    EXPECT_EQ(read->config.account, written.config.account);
    EXPECT_EQ(read->startType, 2u);
    EXPECT_TRUE(read->deletePending);
    EXPECT_EQ(read->processId, 4242u);
    EXPECT_EQ(read->processStartTicks, 123456789012ULL);
    EXPECT_EQ(read->program, written.program);
    EXPECT_EQ(read->startedAtNanoseconds, -17);
    EXPECT_TRUE(read->stopRequested);
}

TEST(ServiceRecordTest, KeysOfALaterVersionAreSkipped) {
    const std::optional<ServiceRecord> read = ParseServiceRecord("name=ZandrexService\nrestartPolicy=always\nprocessId=7\n");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->processId, 7u);
}

// Whatever else is on disk is no record: the reader refuses it rather than acting on part of it.
TEST(ServiceRecordTest, BytesThatAreNoRecordAreRefused) {
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", ""},
        {"no name", "binaryPath=/bin/true\n"},
        {"a name that leaves the folder", "name=../../etc/passwd\n"},
        {"a name with a slash", "name=a/b\n"},
        {"a line without '='", "name=ZandrexService\ngarbage\n"},
        {"an empty key", "name=ZandrexService\n=1\n"},
        {"a key given twice", "name=ZandrexService\nprocessId=5\nprocessId=6\n"},
        {"a name given twice", "name=ZandrexService\nname=Other\n"},
        {"a carriage return", "name=ZandrexService\r\n"},
        {"a NUL byte", QByteArray("name=ZandrexService\nprogram=/bin/a\0b\n", 37)},
        {"not UTF-8", "name=ZandrexService\ndisplayName=\xff\xfe\n"},
        {"a negative process id", "name=ZandrexService\nprocessId=-1\n"},
        {"a process id above the kernel's range", "name=ZandrexService\nprocessId=4294967295\n"},
        {"a process id with a sign", "name=ZandrexService\nprocessId=+5\n"},
        {"a process id with blanks", "name=ZandrexService\nprocessId= 5\n"},
        {"a process id in hexadecimal", "name=ZandrexService\nprocessId=0x10\n"},
        {"start ticks beyond 64 bits", "name=ZandrexService\nprocessStartTicks=99999999999999999999\n"},
        {"a flag other than 0 or 1", "name=ZandrexService\nstopRequested=yes\n"},
        {"a start type out of range", "name=ZandrexService\nstartType=9\n"},
        {"too large", "name=ZandrexService\ndisplayName=" + QByteArray(kServiceRecordMaxBytes, 'a') + "\n"},
    };
    for (const auto& test : cases)
        EXPECT_FALSE(ParseServiceRecord(test.bytes)) << test.what;
}

TEST(ServiceRecordTest, ServiceNamesThatBothBackendsCanUse) {
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"ZandrexService", true}, {"a.b-c_d@e", true}, {"", false},        {".hidden", false}, {"-option", false},
        {"a b", false},           {"a/b", false},      {"a\\b", false},    {"a%i", false},     {"ünicode", false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(ServiceManager::isValidName(QString::fromUtf8(test.name)), test.valid) << test.name;
    EXPECT_TRUE(ServiceManager::isValidName(QString(128, u'a')));
    EXPECT_FALSE(ServiceManager::isValidName(QString(129, u'a')));
}

}  // namespace
