// The question before a transfer onto names already taken: which entries go for each sequence of
// answers, the box as the user meets it over the viewer's window (offscreen), and the names an
// entry has at its destination, hostile ones among them.

#include "apps/desktopviewer/replace_question.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <optional>

namespace {

const QString kFolder = QStringLiteral("C:\\Users\\u\\Desktop\\");

struct AnswerCase {
    const char* name;
    QSet<QString> taken;
    std::vector<ReplaceAnswer> answers;  // given in turn
    QStringList asked;                   // the names asked about, in order
    QStringList going;
};

}  // namespace

TEST(ReplaceQuestion, OnlyNamesTheUserLetReplaceGoAndAnAnswerForAllEndsTheQuestions) {
    using enum ReplaceAnswer;
    const QStringList entries{"/l/a.txt", "/l/b.txt", "/l/c.txt", "/l/d.txt"};
    const QSet<QString> bcd{"b.txt", "c.txt", "d.txt"};
    const AnswerCase cases[] = {
        {"nothing taken", {}, {}, {}, entries},
        {"one by one", bcd, {Replace, Keep, Replace}, {"b.txt", "c.txt", "d.txt"}, {"/l/a.txt", "/l/b.txt", "/l/d.txt"}},
        {"yes to all at once", bcd, {ReplaceAll}, {"b.txt"}, entries},
        {"no to all at once", bcd, {KeepAll}, {"b.txt"}, {"/l/a.txt"}},
        {"no, then yes to all", bcd, {Keep, ReplaceAll}, {"b.txt", "c.txt"}, {"/l/a.txt", "/l/c.txt", "/l/d.txt"}},
        {"yes, then no to all", bcd, {Replace, KeepAll}, {"b.txt", "c.txt"}, {"/l/a.txt", "/l/b.txt"}},
        {"all taken, all kept", {"a.txt", "b.txt", "c.txt", "d.txt"}, {Keep, Keep, Keep, Keep},
         {"a.txt", "b.txt", "c.txt", "d.txt"}, {}},
    };
    for (const AnswerCase& c : cases) {
        QStringList asked;
        size_t next = 0;
        const QStringList going = EntriesAllowedToReplace(
            entries, ReplaceCheck{.folder = kFolder,
                                  .nameOf = LocalEntryName,
                                  .taken = [&](const QString& name) { return c.taken.contains(name); },
                                  .ask = [&](const QString& name, const QString& folder) {
                                      EXPECT_EQ(folder, kFolder);
                                      asked << name;
                                      return next < c.answers.size() ? c.answers[next++] : Keep;
                                  }});
        EXPECT_EQ(asked, c.asked) << c.name;
        EXPECT_EQ(going, c.going) << c.name;
    }
}

TEST(ReplaceQuestion, EntriesNameWhatLandsAtTheDestinationAndNothingElse) {
    const struct {
        QString entry;
        QString host;   // HostEntryName
    } hostCases[] = {
        {"C:\\Users\\u\\report.txt|120", "report.txt"},
        {".C:\\Users\\u\\docs", "docs"},
        {".C:\\Users\\u\\docs\\", "docs"},
        {"C:\\Users\\u\\..|0", ""},
        {".C:\\Users\\u\\..", ""},
        {"C:\\Users\\u\\a/..|3", ""},
        {"C:\\Users\\u\\bad\nname|3", ""},
        {"|5", ""},
        {".", ""},
    };
    for (const auto& c : hostCases)
        EXPECT_EQ(HostEntryName(c.entry), c.host) << c.entry.toStdString();
    EXPECT_EQ(LocalEntryName(QStringLiteral("/home/u/Pictures/")), QStringLiteral("Pictures"));
    EXPECT_EQ(LocalEntryName(QStringLiteral("/home/u/a b.txt")), QStringLiteral("a b.txt"));

    // An entry that names nothing is neither asked about nor sent.
    int asked = 0;
    const QStringList going = EntriesAllowedToReplace(
        {QStringLiteral(".C:\\x\\.."), QStringLiteral("C:\\x\\ok.txt|1")},
        ReplaceCheck{.folder = kFolder,
                     .nameOf = HostEntryName,
                     .taken = [](const QString&) { return true; },
                     .ask = [&](const QString&, const QString&) { ++asked; return ReplaceAnswer::Replace; }});
    EXPECT_EQ(going, QStringList{QStringLiteral("C:\\x\\ok.txt|1")});
    EXPECT_EQ(asked, 1);
}

// The box over the window: its texts, and each way out of it.
TEST(ReplaceQuestion, TheBoxOverTheWindowAsksWithTheNameAndFolderAndTellsTheChoice) {
    QMainWindow window;
    window.resize(400, 300);
    window.show();
    const struct {
        const char* button;  // empty: Escape
        ReplaceAnswer answer;
    } cases[] = {{"ReplaceYes", ReplaceAnswer::Replace},     {"ReplaceYesToAll", ReplaceAnswer::ReplaceAll},
                 {"ReplaceNo", ReplaceAnswer::Keep},         {"ReplaceNoToAll", ReplaceAnswer::KeepAll},
                 {"", ReplaceAnswer::Keep}};
    for (const auto& c : cases) {
        QString title, text, parentName;
        QStringList buttons;
        // Answers the box once it shows, however late that is.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QLatin1String("ReplaceQuestion"))
                return;
            answer.stop();
            title = box->windowTitle();
            text = box->text();
            parentName = box->parentWidget() ? box->parentWidget()->objectName() : QString();
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            if (*c.button)
                box->findChild<QAbstractButton*>(QString::fromLatin1(c.button))->click();
            else
                box->reject();
        });
        answer.start(20);
        window.setObjectName(QStringLiteral("FViewerMain"));
        EXPECT_EQ(AskReplaceInBox(&window, QStringLiteral("report.txt"), kFolder), c.answer) << c.button;
        EXPECT_EQ(title, QStringLiteral("Confirm"));
        EXPECT_EQ(text, QStringLiteral("A file or folder named \"report.txt\" already exists in \"C:\\Users\\u\\Desktop\\\". Replace it?"));
        EXPECT_EQ(parentName, QStringLiteral("FViewerMain"));
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{"No", "No to all", "Yes", "Yes to all"}));
    }
}
