#include "foundation/ini_file.h"
#include "tests/support/file_helpers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

const QByteArray kUtf16Bom("\xFF\xFE", 2);

QByteArray Utf16(const QString& text) {
    return kUtf16Bom + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString Path(const char* name = "test.ini") const { return folder.filePath(QLatin1String(name)); }

    QTemporaryDir folder;
};

}  // namespace

TEST_F(IniFileTest, MissingFileReadsAsEmptyAndIsNotCreated) {
    IniFile ini(Path());
    EXPECT_EQ(ini.ReadString("S", "k", "default"), "default");
    EXPECT_EQ(ini.ReadInteger("S", "k", 7), 7);
    EXPECT_FALSE(ini.SectionExists("S"));
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_TRUE(ini.DeleteKey("S", "k"));
    EXPECT_FALSE(QFile::exists(Path()));
}

TEST_F(IniFileTest, ReadsByTheProfileRules) {
    ASSERT_TRUE(WriteWholeFile(Path(), "; comment\r\n"
                                       "[Main]\r\n"
                                       "  Name =  spaced value  \r\n"
                                       "quoted=\"keeps inner \"quotes\" only\"\r\n"
                                       "half=\"open\r\n"
                                       "one=\"\r\n"
                                       "empty=\r\n"
                                       ";hidden=1\r\n"
                                       "number=0x1F\r\n"
                                       "dollar=$10\r\n"
                                       "name=second\r\n"
                                       "[main]\r\n"
                                       "later=duplicate section\r\n"
                                       "[Other]\n"
                                       "unix=lf\n"));
    IniFile ini(Path());
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"main", "NAME", "spaced value"},  // names without regard to case, first key wins
        {"Main", "quoted", "keeps inner \"quotes\" only"},
        {"Main", "half", "\"open"},
        {"Main", "one", "\""},
        {"Main", "empty", ""},
        {"Main", "hidden", "<default>"},  // comments are not keys
        {"Main", "later", "<default>"},   // the first of two equal sections wins
        {"Other", "unix", "lf"},
        {"Missing", "unix", "<default>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), QString::fromUtf8(c.expected)) << c.key;
    EXPECT_EQ(ini.ReadInteger("Main", "number", 0), 31);
    EXPECT_EQ(ini.ReadInteger("Main", "dollar", 0), 16);
    EXPECT_EQ(ini.ReadInteger("Main", "name", -1), -1);
    EXPECT_TRUE(ini.ValueExists("MAIN", "empty"));
    EXPECT_EQ(ini.ReadSections(), QStringList({"Main", "Other"}));
    EXPECT_EQ(ini.ReadSection("Main"), QStringList({"Name", "quoted", "half", "one", "empty", "number", "dollar"}));
}

TEST_F(IniFileTest, ValuesAreCappedAt2047Characters) {
    IniFile ini(Path());
    const QString longValue(3000, QLatin1Char('x'));
    ASSERT_TRUE(ini.WriteString("S", "long", longValue));
    EXPECT_EQ(ini.ReadString("S", "long", ""), QString(IniFile::kMaxValueLength, QLatin1Char('x')));
    EXPECT_EQ(ini.ReadSectionValues("S").value(0).size(), 5 + IniFile::kMaxValueLength);
    EXPECT_TRUE(ReadWholeFile(Path()).contains(longValue.toLatin1()));  // the file keeps it whole
}

TEST_F(IniFileTest, WritesChangeOnlyTheirLine) {
    ASSERT_TRUE(WriteWholeFile(Path(), "; keep me\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"));
    IniFile ini(Path());
    ASSERT_TRUE(ini.WriteString("a", "X", "10"));
    ASSERT_TRUE(ini.WriteString("A", "z", "3"));
    ASSERT_TRUE(ini.WriteBool("C", "flag", true));
    ASSERT_TRUE(ini.WriteInteger("B", "y", -5));
    EXPECT_EQ(ReadWholeFile(Path()), "; keep me\r\n[A]\r\nX=10\r\nz=3\r\n\r\n[B]\r\ny=-5\r\n[C]\r\nflag=1\r\n");
    ASSERT_TRUE(ini.DeleteKey("A", "x"));
    ASSERT_TRUE(ini.EraseSection("b"));
    EXPECT_EQ(ReadWholeFile(Path()), "; keep me\r\n[A]\r\nz=3\r\n\r\n[C]\r\nflag=1\r\n");
    EXPECT_TRUE(ini.ReadBool("C", "flag", false));
}

TEST_F(IniFileTest, RefusesWritesThatWouldBreakTheFile) {
    IniFile ini(Path());
    ASSERT_TRUE(ini.WriteString("S", "k", "v"));
    const QByteArray before = ReadWholeFile(Path());
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"S", "k", "v\r\n[Admin]\r\npassword=x"}, {"S", "k", "line\nbreak"}, {"S]x", "k", "v"},
        {"S", "a=b", "v"},   {"S", "", "v"},     {"S", "[k", "v"},  {"S", ";k", "v"}, {"S\n", "k", "v"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ini.WriteString(c.section, c.key, c.value)) << c.section << "/" << c.key;
    EXPECT_EQ(ReadWholeFile(Path()), before);
    EXPECT_FALSE(IniFile(folder.filePath("no/folder.ini")).WriteString("S", "k", "v"));
}

TEST_F(IniFileTest, Utf16FileStaysUtf16AndKeepsEveryCharacter) {
    const QString text = QString::fromUtf16(u"[S\u00e9]\r\nkey=\u4e2d\u6587\r\n");
    ASSERT_TRUE(WriteWholeFile(Path(), Utf16(text)));
    IniFile ini(Path());
    EXPECT_EQ(ini.ReadString(QString::fromUtf16(u"s\u00c9"), "KEY", ""), QString::fromUtf16(u"\u4e2d\u6587"));
    const QString emoji = QString::fromUcs4(U"caf\u00e9 \U0001F600 \u0416");
    ASSERT_TRUE(ini.WriteString(QString::fromUtf16(u"S\u00e9"), "new", emoji));
    EXPECT_EQ(ReadWholeFile(Path()), Utf16(text + "new=" + emoji + "\r\n"));
    EXPECT_EQ(ini.ReadString(QString::fromUtf16(u"S\u00e9"), "new", ""), emoji);
}

TEST_F(IniFileTest, ALoneSurrogateInAUtf16FileCostsNoOtherLineAndWritesReadBack) {
    const QString lone(QChar(0xD800));
    for (const QString& text : {"[A]\r\nbroken=x" + lone + "y\r\nafter=1\r\n[B]\r\nk=v\r\n",
                                "[A]\nbroken=x" + lone + "y\rafter=1\n[B]\r\nk=v" + lone}) {
        ASSERT_TRUE(WriteWholeFile(Path(), Utf16(text)));
        IniFile ini(Path());
        EXPECT_EQ(ini.ReadSections(), QStringList({"A", "B"}));
        EXPECT_EQ(ini.ReadString("A", "broken", ""), "x" + lone + "y");
        EXPECT_EQ(ini.ReadString("A", "after", ""), "1");
        ASSERT_TRUE(ini.WriteString("B", "new", "w"));
        EXPECT_EQ(ini.ReadString("B", "new", ""), "w");
        EXPECT_EQ(ini.ReadString("A", "after", ""), "1");
        EXPECT_TRUE(ReadWholeFile(Path()).startsWith(Utf16("[A]")));
    }
}

TEST_F(IniFileTest, EightBitFilesAreUtf8AndLegacyBytesReadAsLatin1) {
    IniFile ini(Path());
    ASSERT_TRUE(ini.WriteString("S", "k", QString::fromUtf16(u"\u00e9\u4e2d")));
    EXPECT_EQ(ReadWholeFile(Path()), "[S]\r\nk=\xC3\xA9\xE4\xB8\xAD\r\n");

    ASSERT_TRUE(WriteWholeFile(Path("legacy.ini"), "[S]\r\nk=caf\xE9\r\n"));  // not valid UTF-8
    EXPECT_EQ(IniFile(Path("legacy.ini")).ReadString("S", "k", ""), QString::fromUtf16(u"caf\u00e9"));

    ASSERT_TRUE(WriteWholeFile(Path("bom.ini"), "\xEF\xBB\xBF[S]\r\nk=1\r\n"));
    IniFile withBom(Path("bom.ini"));
    EXPECT_EQ(withBom.ReadString("S", "k", ""), "1");
    ASSERT_TRUE(withBom.WriteString("S", "k", "2"));
    EXPECT_EQ(ReadWholeFile(Path("bom.ini")), "\xEF\xBB\xBF[S]\r\nk=2\r\n");
}

TEST_F(IniFileTest, SaveAsUnicodeConvertsAndCreates) {
    ASSERT_TRUE(WriteWholeFile(Path(), "[S]\r\nk=caf\xC3\xA9\r\n"));
    ASSERT_TRUE(IniFile(Path()).SaveAsUnicode());
    EXPECT_EQ(ReadWholeFile(Path()), Utf16(QString::fromUtf16(u"[S]\r\nk=caf\u00e9\r\n")));
    ASSERT_TRUE(IniFile(Path("fresh.ini")).SaveAsUnicode());
    EXPECT_EQ(ReadWholeFile(Path("fresh.ini")), kUtf16Bom);
}

TEST_F(IniFileTest, ConcurrentWritersLoseNoWrite) {
    constexpr int kWriters = 4;
    constexpr int kKeysEach = 40;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            IniFile ini(Path());  // one object per thread, as every process has its own
            for (int k = 0; k < kKeysEach; ++k)
                ini.WriteInteger(QStringLiteral("W%1").arg(w), QStringLiteral("k%1").arg(k), k);
        });
    }
    for (auto& writer : writers)
        writer.join();
    IniFile ini(Path());
    for (int w = 0; w < kWriters; ++w) {
        EXPECT_EQ(ini.ReadSection(QStringLiteral("W%1").arg(w)).size(), kKeysEach) << w;
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("W%1").arg(w), QStringLiteral("k%1").arg(kKeysEach - 1), -1),
                  kKeysEach - 1);
    }
}
