// Every screen of the gallery's walk, checked on a 1024x768 display in each language the program
// carries: no window larger than the screen, no control outside its window or cut, no button
// without text or icon, no control covering another its layout places, no text wider than its
// control, no character the font cannot draw, no icon that failed to load, no text the screen asks
// that its language file lacks. Screens still failing are listed below by name, so the test stays
// green while they are mended one by one: a listed screen that passes fails the test until its
// row is removed.

#include "foundation/language_lookup.h"
#include "foundation/rcdata_resources.h"
#include "tests/support/test_selection.h"
#include "tests/support/xvfb_display.h"
#include "tests/ui/gallery/screen_checks.h"
#include "tests/ui/gallery/screen_walk.h"
#include "ui/kit/program_style.h"

#include <algorithm>
#include <QApplication>
#include <QMap>
#include <QSet>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

struct StillFailing {
    const char* language;
    const char* screen;
};

// The screens not mended yet, per language: none today. A screen that starts failing and cannot
// be mended at once gets a row here, {"English", "main-home"}, until it is.
const std::vector<StillFailing> kStillFailing = {};

bool Listed(const QString& Language, const QString& Screen) {
    for (const StillFailing& row : kStillFailing)
        if (Language == QLatin1String(row.language) && Screen == QLatin1String(row.screen))
            return true;
    return false;
}

MemoryIniFile LanguageFile(const QString& Language) {
    MemoryIniFile file;
    if (const std::optional<QByteArray> bytes = ReadRcDataResource(QStringLiteral("Lang") + Language))
        file.LoadFromBytes(*bytes);
    return file;
}

TEST(ScreenChecks, EveryScreenInEveryLanguageIsWholeLabelledAndDrawable) {
    QSet<QString> visited;
    for (const QString& language : ScreenWalk::Languages()) {
        SCOPED_TRACE(language.toStdString());
        // Every text a screen asks, "section/key"; a text asked empty needs no entry.
        QSet<QString> asked;
        LF_SetLookupRecorder([&](const QString& Section, const QString& Key, const QString& Default) {
            if (!Key.isEmpty() && !Default.isEmpty())
                asked << Section + QLatin1Char('/') + Key;
        });
        ScreenWalk walk;
        ASSERT_EQ(walk.Start(language), QString());
        walk.Walk([&](const QString& screen, QWidget& window) {
            visited << language + QLatin1Char('/') + screen;
            const QStringList problems = ScreenProblems(window);
            if (Listed(language, screen))
                EXPECT_FALSE(problems.isEmpty()) << screen.toStdString() << " passes now: remove its row from kStillFailing";
            else
                EXPECT_TRUE(problems.isEmpty()) << screen.toStdString() << ":\n  " << problems.join(QStringLiteral("\n  ")).toStdString();
        });
        LF_SetLookupRecorder(nullptr);
        const MemoryIniFile file = LanguageFile(language);
        QStringList missing;
        for (const QString& entry : asked)
            if (!file.ValueExists(entry.section(QLatin1Char('/'), 0, 0), entry.section(QLatin1Char('/'), 1)))
                missing << entry;
        missing.sort();
        EXPECT_TRUE(missing.isEmpty()) << "texts the screens ask that the " << language.toStdString() << " file lacks:\n  "
                                       << missing.join(QStringLiteral("\n  ")).toStdString();
    }
    for (const StillFailing& row : kStillFailing)
        EXPECT_TRUE(visited.contains(QLatin1String(row.language) + QLatin1Char('/') + QLatin1String(row.screen)))
            << row.language << "/" << row.screen << " is listed but no longer walked";
    EXPECT_GE(visited.size(), 2 * 20) << "the walk reached fewer screens than it should, or a language is missing";
}

// Numbers and marks, the abbreviation "ID" and the keys "Win+Tab", read the same in every language.
bool ReadsAlikeInEveryLanguage(const QString& Text) {
    return Text == QLatin1String("ID") || Text == QLatin1String("Win+Tab") ||
           std::none_of(Text.begin(), Text.end(), [](QChar c) { return c.isLetter(); });
}

// A translation holds every key of the English file, and a value the same as the English one
// only where the word reads the same in that language; anything else is a text left untranslated.
TEST(ScreenChecks, EveryLanguageFileTranslatesEveryEnglishText) {
    const QMap<QString, QSet<QString>> kSameAsEnglish = {
        {QStringLiteral("German"), {QStringLiteral("OK"), QStringLiteral("Information"), QStringLiteral("Version"), QStringLiteral("Info"),
                                    QStringLiteral("Port"), QStringLiteral("ID / IP"), QStringLiteral("Zandrex Remote"), QStringLiteral("IP @1")}},
        {QStringLiteral("Italian"), {QStringLiteral("OK"), QStringLiteral("No"), QStringLiteral("Account"), QStringLiteral("Password"),
                                     QStringLiteral("Info"), QStringLiteral("ID / IP"), QStringLiteral("Zandrex Remote"),
                                     QStringLiteral("File system"), QStringLiteral("IP @1"), QStringLiteral("Monitor @1")}},
        {QStringLiteral("Dutch"), {QStringLiteral("OK"), QStringLiteral("Account"), QStringLiteral("Accounts"), QStringLiteral("Printer"),
                                   QStringLiteral("ID / IP"), QStringLiteral("Zandrex Remote"), QStringLiteral("IP @1"),
                                   QStringLiteral("Ctrl+Alt+Del"), QStringLiteral("Privacy")}},
        {QStringLiteral("French"), {QStringLiteral("OK"), QStringLiteral("Information"), QStringLiteral("Version"), QStringLiteral("Options"), QStringLiteral("Description"),
                                    QStringLiteral("Port"), QStringLiteral("Notifications"), QStringLiteral("@1 minutes"), QStringLiteral("ID / IP"),
                                    QStringLiteral("Zandrex Remote"), QStringLiteral("IP @1")}},
        {QStringLiteral("PortugueseBr"), {QStringLiteral("OK"), QStringLiteral("ID / IP"), QStringLiteral("Zandrex Remote"), QStringLiteral("IP @1"),
                                          QStringLiteral("Ctrl+Alt+Del"), QStringLiteral("Monitor @1")}},
        {QStringLiteral("Turkish"), {QStringLiteral("Zandrex Remote"), QStringLiteral("IP @1"), QStringLiteral("Ctrl+Alt+Del")}},
        {QStringLiteral("ChineseSimpl"), {QStringLiteral("ID / IP"), QStringLiteral("Zandrex Remote"), QStringLiteral("IP @1"),
                                          QStringLiteral("Ctrl+Alt+Del")}},
        {QStringLiteral("Japanese"), {QStringLiteral("OK"), QStringLiteral("ID / IP"), QStringLiteral("Zandrex Remote"), QStringLiteral("IP @1"),
                                      QStringLiteral("Ctrl+Alt+Del")}},
        {QStringLiteral("Spanish"), {QStringLiteral("Error"), QStringLiteral("No"), QStringLiteral("General"), QStringLiteral("ID / IP"),
                                     QStringLiteral("Zandrex Remote"), QStringLiteral("IP @1"), QStringLiteral("Monitor @1")}},
    };
    const MemoryIniFile english = LanguageFile(QStringLiteral("English"));
    ASSERT_TRUE(english.SectionExists(kMessagesSection));
    for (const QString& language : ScreenWalk::Languages()) {
        if (language == QLatin1String("English"))
            continue;
        SCOPED_TRACE(language.toStdString());
        const MemoryIniFile file = LanguageFile(language);
        QStringList missing, untranslated;
        for (const QString& section : english.ReadSections())
            for (const QString& key : english.ReadSection(section)) {
                const QString text = english.ReadString(section, key, QString());
                if (!file.ValueExists(section, key))
                    missing << section + QLatin1Char('/') + key;
                else if (file.ReadString(section, key, QString()) == text && !ReadsAlikeInEveryLanguage(text) &&
                         !kSameAsEnglish.value(language).contains(text))
                    untranslated << section + QLatin1Char('/') + key + QLatin1Char('=') + text;
            }
        EXPECT_TRUE(missing.isEmpty()) << "missing:\n  " << missing.join(QStringLiteral("\n  ")).toStdString();
        EXPECT_TRUE(untranslated.isEmpty()) << "left in English:\n  " << untranslated.join(QStringLiteral("\n  ")).toStdString();
    }
}

}  // namespace

int main(int argc, char** argv) {
    XvfbDisplay display(1024, 768);
    if (!display.started())
        return 1;
    ::setenv("DISPLAY", display.name().toLocal8Bit().constData(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    ApplyProgramStyle(app);  // as the program looks
    if (const int checked = ZrInitTests(&argc, argv); checked >= 0)
        return checked;
    return RUN_ALL_TESTS();
}
