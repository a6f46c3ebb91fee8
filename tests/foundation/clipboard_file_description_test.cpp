// The copied-files description: its entries read as the document carries them, each file's wire
// path, and the local files a description of this side's own copy names (what a peer is then
// offered to fetch).

#include "foundation/clipboard_file_description.h"

#include <gtest/gtest.h>

namespace {

TEST(ClipboardFileDescription, WirePathsJoinFolderRelativePathAndName) {
    const struct {
        const char* folder;
        const char* relativePath;
        const char* fileName;
        const char* wirePath;
    } cases[] = {
        {"C:\\home\\u", "", "a.txt", "C:\\home\\u\\a.txt"},
        {"C:\\home\\u\\", "", "a.txt", "C:\\home\\u\\a.txt"},
        {"C:\\home\\u\\dir", "dir\\sub", "b.txt", "C:\\home\\u\\dir\\sub\\b.txt"},
        {"C:\\home\\u\\dir\\", "dir", "b.txt", "C:\\home\\u\\dir\\b.txt"},
        {"", "", "a.txt", "a.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wirePath);
        EXPECT_EQ(ClipboardEntryWirePath(QLatin1String(c.folder), QLatin1String(c.relativePath), QLatin1String(c.fileName)),
                  QLatin1String(c.wirePath));
    }
}

TEST(ClipboardFileDescription, LocalFilesAreThePlainFilesWorthPlacing) {
    const auto entries = ReadClipboardDescription(QStringLiteral(
        R"({"numfiles":"6","file0":{"filename":"a.txt","folder":"C:\\home\\u","type":"F","fSize":"3"},)"
        R"("file1":{"folder":"C:\\home\\u\\dir","type":"D","fSize":"0"},)"
        R"("file2":{"filename":"empty","folder":"C:\\home\\u","type":"F","fSize":"0"},)"
        R"("file3":{"filename":"far.txt","folder":"\\\\server\\share","type":"F","fSize":"3"},)"
        R"("file4":{"filename":"b.txt","folder":"C:\\home\\u\\dir","relativepath":"dir","type":"F","fSize":9}})"));
    ASSERT_EQ(entries.size(), 5u);  // the count names six, the document carries five
    EXPECT_EQ(entries[4].size, QStringLiteral("9"));
    EXPECT_EQ(ClipboardDescriptionLocalFiles(entries),
              (QStringList{QStringLiteral("/home/u/a.txt"), QStringLiteral("/home/u/dir/b.txt")}));
}

TEST(ClipboardFileDescription, WhatIsNoDescriptionHasNoEntries) {
    for (const char* text : {"", "[]", "{", R"({"numfiles":"x","file0":{}})", R"({"numfiles":"-3"})",
                             R"({"file0":{"filename":"a","type":"F","fSize":"1"}})"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(ReadClipboardDescription(QString::fromUtf8(text)).empty());
    }
}

}  // namespace
