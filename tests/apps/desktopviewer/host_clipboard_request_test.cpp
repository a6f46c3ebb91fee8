// The host's clipboard as the desktop viewer hands it to its main program: a text as it came, a
// description of copied files as the entries worth fetching (the count the host wrote is not
// trusted beyond the entries it carries), and what the host must not get through refused whole.

#include "apps/desktopviewer/host_clipboard_request.h"

#include <gtest/gtest.h>

namespace {

const QString kHost = QStringLiteral("111222333");

std::optional<QString> Request(const char* format, const QString& values) {
    return HostClipboardRequest({QLatin1String(format), values}, kHost, QStringLiteral("PC"));
}

TEST(HostClipboardRequest, TextGoesAsItCame) {
    EXPECT_EQ(Request("CLIPTXT", QStringLiteral("h\u00e9 \"x\"/y\nz")),
              QStringLiteral(R"({"command":"PREPARECLIPFILE","peer":"111222333","device":"PC","clipboardtype":"CLIPTXT",)"
                             R"("txt":"h)") +
                  QChar(0xE9) + QStringLiteral(R"( \"x\"/y\nz"})"));
}

TEST(HostClipboardRequest, FilesGoAsTheEntriesWorthFetching) {
    const QString description = QStringLiteral(
        R"({"command":"CLIPCHANGE","numfiles":"5",)"
        R"("file0":{"filename":"a b.txt","folder":"C:\\home\\u","type":"F","fSize":"12","lastWrite":"2026-01-02T03:04:05Z"},)"
        R"("file1":{"filename":"empty.txt","folder":"C:\\home\\u","type":"F","fSize":"0"},)"
        R"("file2":{"folder":"C:\\home\\u\\dir","type":"D","fSize":"0"},)"
        R"("file3":{"filename":"c.bin","folder":"C:\\home\\u\\dir","relativepath":"dir\\sub","type":"F","fSize":"7"}})");
    EXPECT_EQ(Request("CLIPFILE", description),
              QStringLiteral(R"({"command":"PREPARECLIPFILE","peer":"111222333","device":"PC","clipboardtype":"CLIPFILE",)"
                             R"("files":[{"filename":"a b.txt","filesize":"12","type":"F","folder":"C:\\home\\u",)"
                             R"("relativepath":"","lastWrite":"2026-01-02T03:04:05Z"},)"
                             R"({"filename":"","filesize":"0","type":"D","folder":"C:\\home\\u\\dir","relativepath":"",)"
                             R"("lastWrite":""},)"
                             R"({"filename":"c.bin","filesize":"7","type":"F","folder":"C:\\home\\u\\dir",)"
                             R"("relativepath":"dir\\sub","lastWrite":""}]})"));
}

// What a host may send that must not reach this side's clipboard.
TEST(HostClipboardRequest, WhatTheHostMustNotGetThroughIsRefused) {
    const struct {
        const char* name;
        const char* format;
        QString values;
    } cases[] = {
        {"text longer than the file-transfer viewer places", "CLIPTXT",
         QString(kMaxHostClipboardTextUnits + 1, QLatin1Char('x'))},
        {"empty text", "CLIPTXT", QString()},
        {"another format", "READ", QStringLiteral("x")},
        {"files that are not a description", "CLIPFILE", QStringLiteral("C:\\a.txt")},
        {"a description without worthy entries", "CLIPFILE",
         QStringLiteral(R"({"numfiles":"1","file0":{"filename":"a","type":"F","fSize":"0"}})")},
        {"a count beyond the entries", "CLIPFILE", QStringLiteral(R"({"numfiles":"99999999999"})")},
        {"entries that are not objects", "CLIPFILE", QStringLiteral(R"({"numfiles":"1","file0":"C:\\a.txt"})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Request(c.format, c.values), std::nullopt);
    }
    // The largest text the file-transfer viewer places still goes.
    EXPECT_TRUE(Request("CLIPTXT", QString(kMaxHostClipboardTextUnits, QLatin1Char('x'))).has_value());
}

// A description naming more entries than are fetched is read only up to the limit.
TEST(HostClipboardRequest, NoMoreEntriesAreReadThanAreFetched) {
    QString description = QStringLiteral(R"({"numfiles":"%1")").arg(kMaxClipboardDescriptionEntries + 5);
    for (int k = 0; k < kMaxClipboardDescriptionEntries + 5; ++k)
        description += QStringLiteral(R"(,"file%1":{"filename":"f%1","folder":"C:\\t","type":"F","fSize":"1"})").arg(k);
    description += QLatin1Char('}');
    const std::optional<QString> line = Request("CLIPFILE", description);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->count(QStringLiteral(R"("type":"F")")), kMaxClipboardDescriptionEntries);
}

}  // namespace
