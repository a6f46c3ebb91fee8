#include "foundation/dialog_captions.h"
#include "foundation/ini_text_encoding.h"
#include "foundation/language_lookup.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/rcdata_resource_fixture.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A language file as the program carries it: UTF-16LE with byte-order mark, CR LF.
QByteArray LanguageFile(const QString& text) { return EncodeIniText(text, IniTextEncoding::Utf16Le); }

const QString kTestLanguage = QStringLiteral(
    "[MESSAGES_STRINGS]\r\n"
    "Connection in progress to @1: @2=Verbindung zu @1 wird aufgebaut: @2\r\n"
    "Value &#91;a&#93; &#61; b=Wert [a] &#61; b\r\n"
    "It`s done=Fatto, e`fatto\r\n"
    "Attenzione=Achtung\r\n"
    "Annulla=Abbrechen\r\n"
    "[FRM_TEST]\r\n"
    "btnOk=Va`bene &#91;OK&#93;\r\n");

class LanguageLookup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FResource.ok()) << FResource.error().toStdString();
        GF_ApplyLanguage(QStringLiteral("Klingon"));
    }
    void TearDown() override { GV_LanguageIni = nullptr; }

    RcDataResourceFixture FResource{QStringLiteral("LangKlingon"), LanguageFile(kTestLanguage)};
};

TEST_F(LanguageLookup, MessagesAreFoundByTheirEscapedEnglishText) {
    const struct {
        const char* text;
        const char* translated;
    } cases[] = {
        {"", ""},
        {"Not in the file, isn`t it", "Not in the file, isn't it"},  // comes back itself, with apostrophes
        {"Value [a] = b", "Wert [a] = b"},                           // a key holding "=" and brackets
        {"It`s done", "Fatto, e'fatto"},
        {"it`s DONE", "Fatto, e'fatto"},                              // keys compare without regard to case
    };
    for (const auto& c : cases)
        EXPECT_EQ(LF_TradStr(QString::fromUtf8(c.text)), QString::fromUtf8(c.translated)) << c.text;
}

TEST_F(LanguageLookup, ArgumentsFillThePlaceholdersInAscendingOrder) {
    const QString text = QStringLiteral("Connection in progress to @1: @2");
    EXPECT_EQ(LF_TradStrArgs(text, {QStringLiteral("123 456 789"), QStringLiteral("Bob`s PC")}),
              QStringLiteral("Verbindung zu 123 456 789 wird aufgebaut: Bob's PC"));
    EXPECT_EQ(LF_TradStrArgs(text, {QStringLiteral("123 456 789")}),
              QStringLiteral("Verbindung zu 123 456 789 wird aufgebaut: @2"));
    EXPECT_EQ(LF_TradStrArgs(QStringLiteral("Untranslated @1 and @A"), {QStringLiteral("x")}),
              QStringLiteral("Untranslated x and @A"));
    EXPECT_EQ(LF_TradStrArgs(QString(), {QStringLiteral("x")}), QString());
}

TEST_F(LanguageLookup, FormTextsComeFromTheFormsSectionWithoutUnescaping) {
    EXPECT_EQ(LF_FormText(QStringLiteral("frm_test"), QStringLiteral("BTNOK"), QStringLiteral("OK")),
              QStringLiteral("Va'bene &#91;OK&#93;"));
    EXPECT_EQ(LF_FormText(QStringLiteral("FRM_TEST"), QStringLiteral("btnMissing"), QStringLiteral("Keep`s")),
              QStringLiteral("Keep's"));
}

TEST_F(LanguageLookup, ApplyingALanguageTranslatesTheDialogCaptionsAndAMissingKeyBecomesTheCaption) {
    const TDialogCaptions captions = GF_DialogCaptions();
    EXPECT_EQ(captions.Warning, QStringLiteral("Achtung"));
    EXPECT_EQ(captions.Cancel, QStringLiteral("Abbrechen"));
    EXPECT_EQ(captions.Error, QStringLiteral("Errore"));
    EXPECT_EQ(captions.Yes, QStringLiteral("Si"));
    EXPECT_EQ(captions.Retry, QStringLiteral("Riprova"));
}

TEST(LanguageLoading, AMissingLanguageLeavesAnEmptyFileSoEveryTextStaysAsWritten) {
    ProgramLogCapture log;
    GV_DebugMode = true;
    GF_ApplyLanguage(QStringLiteral("Atlantean"));
    GV_DebugMode = false;
    ASSERT_NE(GV_LanguageIni.get(), nullptr);
    EXPECT_TRUE(GV_LanguageIni.get()->ReadSections().isEmpty());
    EXPECT_EQ(LF_TradStr(QStringLiteral("Don`t")), QStringLiteral("Don't"));
    EXPECT_EQ(GF_DialogCaptions().OK, QStringLiteral("OK"));
    EXPECT_EQ(GF_DialogCaptions().Warning, QStringLiteral("Attenzione"));
    EXPECT_TRUE(log.text().contains(
        QStringLiteral("[UN_GlobalFunction.GF_LoadLanguageIniFromResources] - Unable to Load Lang File from Resources")))
        << log.text().toStdString();
    GV_LanguageIni = nullptr;
}

TEST(LanguageLoading, AHostileFileLoadsWithoutHarmAndOnlyItsWellFormedLinesCount) {
    QByteArray hostile("\xFF\xFE", 2);
    QString text = QStringLiteral("[UNCLOSED\r\n=no key\r\n[MESSAGES_STRINGS]\r\n");
    text += QString(2 * 1024 * 1024, QLatin1Char('k')) + QStringLiteral("=huge\r\n");
    text += QStringLiteral("Ends @1=@2 @1 @10 `\r\n");
    text += QStringLiteral("Nul") + QChar(0) + QStringLiteral("key=nul\r\n");
    hostile += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    hostile += QByteArray("\x00\xD8\x41\x00=\x00x\x00\r\x00\n\x00", 12);  // a lone high surrogate in a key
    RcDataResourceFixture resource(QStringLiteral("LangHostile"), hostile);
    ASSERT_TRUE(resource.ok());
    GF_LoadLanguageIniFromResources(QStringLiteral("Hostile"));

    EXPECT_TRUE(LF_TradStr(QString(2 * 1024 * 1024, QLatin1Char('k'))) == QLatin1String("huge"));
    EXPECT_EQ(LF_TradStr(QStringLiteral("Nul") + QChar(0) + QStringLiteral("key")), QStringLiteral("nul"));
    // Arguments are substituted in ascending order, so a placeholder inside an argument is filled
    // by a later argument; nothing loops and nothing grows beyond the arguments given.
    EXPECT_EQ(LF_TradStrArgs(QStringLiteral("Ends @1"), {QStringLiteral("@2"), QStringLiteral("two")}),
              QStringLiteral("two two two0 '"));
    EXPECT_EQ(LF_TradStr(QStringLiteral("missing")), QStringLiteral("missing"));

    // Half a code unit at the end: read as 8-bit text, which is no harm either.
    RcDataResourceFixture odd(QStringLiteral("LangOdd"), hostile + QByteArray("\x41", 1));
    ASSERT_TRUE(odd.ok());
    GF_LoadLanguageIniFromResources(QStringLiteral("Odd"));
    EXPECT_EQ(LF_TradStr(QStringLiteral("missing")), QStringLiteral("missing"));
    GV_LanguageIni = nullptr;
}

TEST(LanguageLoading, ATranslatingThreadKeepsItsSnapshotWhileTheLanguageChanges) {
    // The files are made in memory: what is tested is the hand-over of the loaded file.
    const auto language = [](const char* value) {
        auto ini = std::make_shared<MemoryIniFile>();
        ini->SetStrings({QStringLiteral("[MESSAGES_STRINGS]"), QStringLiteral("Hello=") + QLatin1String(value)});
        return std::shared_ptr<const MemoryIniFile>(std::move(ini));
    };
    GV_LanguageIni = language("One");
    std::atomic<bool> stop{false};
    std::atomic<int> odd{0};
    std::thread reader([&] {
        while (!stop) {
            const QString text = LF_TradStr(QStringLiteral("Hello"));
            if (text != QLatin1String("One") && text != QLatin1String("Two"))
                ++odd;
        }
    });
    for (int i = 0; i < 200; ++i)
        GV_LanguageIni = language(i % 2 ? "One" : "Two");
    stop = true;
    reader.join();
    EXPECT_EQ(odd.load(), 0);
    GV_LanguageIni = nullptr;
}

}  // namespace
