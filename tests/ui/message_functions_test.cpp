#include "ui/message_functions.h"

#include "foundation/global_vars.h"
#include "foundation/ini_text_encoding.h"
#include "foundation/language_lookup.h"
#include "tests/support/manual_clock.h"
#include "tests/support/rcdata_resource_fixture.h"
#include "tests/ui/test_language.h"
#include "tests/ui/dialog_test_support.h"
#include "tests/ui/main_thread_dispatch.h"
#include "ui/borderless_dialog.h"
#include "ui/message_form.h"
#include "ui/primary_form.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <thread>

using namespace dialog_test;

namespace {

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

const QString kLanguage = QStringLiteral(
    "[MESSAGES_STRINGS]\r\n"
    "Yes=Si\r\n"
    "No=Nein\r\n"
    "Ok=Va bene\r\n"
    "Close=Chiudi\r\n"
    "Unlock=Sblocca\r\n"
    "Abort=Annulla\r\n"
    "Remove @1?=Rimuovere @1?\r\n"
    "Computer @1 will be removed from @2=Il computer @1 sara rimosso da @2\r\n");

class MessageFunctions : public TestLanguageTest {
protected:
    MessageFunctions() : TestLanguageTest(kLanguage) {}
};

const QString kForm = QStringLiteral("MessageForm");

struct KindCase {
    int kind;
    QString okCaption;
    bool secondButton;
    QColor iconColour;  // invalid: the highlight colour
};

TEST_F(MessageFunctions, EachKindShowsItsButtonsIconAndTranslatedTexts) {
    const QList<KindCase> cases = {
        {0, QStringLiteral("Va bene"), false, QColor()},
        {1, QStringLiteral("Si"), true, QColor()},
        {2, QStringLiteral("Chiudi"), false, QColor(0xFF, 0x40, 0x40)},
        {3, QStringLiteral("Va bene"), false, QColor(0xF0, 0xD5, 0x0F)},
        {5, QStringLiteral("Va bene"), false, QColor(0xF0, 0xD5, 0x0F)},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        QString title, text, ok, no;
        bool secondShown = false, iconShown = false;
        QColor colour, highlight;
        int okCentreFromMiddle = 0;
        onDialog(kForm, [&](QWidget* form) {
            auto* dialog = static_cast<TMessageForm*>(form);
            okCentreFromMiddle = dialog->OkButton->mapTo(dialog, dialog->OkButton->rect().center()).x() - dialog->width() / 2;
            title = dialog->TitleText();
            text = dialog->MessageLabel->text();
            ok = dialog->OkButton->text();
            no = dialog->btnAnnulla->text();
            secondShown = dialog->btnAnnulla->isVisible();
            iconShown = dialog->MessageImage->isVisible();
            colour = dialog->MessageImage->property("iconColor").value<QColor>();
            highlight = dialog->palette().color(QPalette::Highlight);
            EXPECT_TRUE(grabToPng(dialog, QStringLiteral("message_kind_%1.png").arg(c.kind)));
            dialog->OkButton->click();
        });
        const int result = MU_ShowMessage(c.kind, QStringLiteral("Remove @1?"),
                                          QStringLiteral("Computer @1 will be removed from @2"),
                                          {QStringLiteral("PC-7"), QStringLiteral("Office")}, 0, false, false, false);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(title, QStringLiteral("Rimuovere PC-7?"));
        EXPECT_EQ(text, QStringLiteral("Il computer PC-7 sara rimosso da Office"));
        EXPECT_EQ(ok, c.okCaption);
        EXPECT_EQ(secondShown, c.secondButton);
        if (c.secondButton) EXPECT_EQ(no, QStringLiteral("Nein"));
        EXPECT_TRUE(iconShown);
        // One button sits in the middle; the warning's is moved to the second button's place,
        // the two buttons of a question sit on the right.
        if (c.kind == 1)
            EXPECT_GT(okCentreFromMiddle, 100);
        else if (c.kind == 3)
            EXPECT_LT(okCentreFromMiddle, -40);
        else
            EXPECT_NEAR(okCentreFromMiddle, 0, 6);
        EXPECT_EQ(colour.rgb(), (c.iconColour.isValid() ? c.iconColour : highlight).rgb());
    }
}

TEST_F(MessageFunctions, TheQuestionAnswersThreeForNoAndForTheTitleBarClose) {
    answerNextDialog(kForm, QStringLiteral("btnAnnulla"));
    EXPECT_EQ(MU_AskConfirm(QStringLiteral("Q"), QStringLiteral("Sure?")), 3);
    answerNextDialog(kForm, QStringLiteral("CloseButton_MU"));
    EXPECT_EQ(MU_AskConfirm(QStringLiteral("Q"), QStringLiteral("Sure?")), 3);
    answerNextDialog(kForm, QStringLiteral("OkButton"));
    EXPECT_EQ(MU_AskConfirm(QStringLiteral("Q"), QStringLiteral("Sure?")), 1);
}

TEST_F(MessageFunctions, ControlsCarryTheirNamesAndTheFormItsFont) {
    QStringList missing;
    QString family;
    onDialog(kForm, [&](QWidget* form) {
        for (const char* name : {"pan_title", "imgMainIcon", "CloseButton_MU", "scGPPanel_ImageInfo", "MessageImage",
                                 "scGPPanel_MiddleContainer", "MessageLabel", "scEdit_Input",
                                 "scGPCharImage_LockInsAccount", "btnAnnulla", "OkButton"})
            if (!form->findChild<QWidget*>(QString::fromLatin1(name))) missing << QString::fromLatin1(name);
        family = QFontInfo(form->findChild<QLabel*>(QStringLiteral("MessageLabel"))->font()).family();
        static_cast<QDialog*>(form)->done(1);
    });
    MU_ShowInfo(QStringLiteral("T"), QStringLiteral("M"));
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(family, QStringLiteral("Roboto"));
}

TEST_F(MessageFunctions, ALongMessageMakesTheDialogFifteenPercentLarger) {
    QSize normal, enlarged;
    onDialog(kForm, [&](QWidget* form) {
        normal = form->size();
        static_cast<QDialog*>(form)->done(1);
    });
    MU_ShowMessage(0, QStringLiteral("T"), QStringLiteral("M"), {}, 0, false, false, false);
    onDialog(kForm, [&](QWidget* form) {
        enlarged = form->size();
        static_cast<QDialog*>(form)->done(1);
    });
    MU_ShowMessage(0, QStringLiteral("T"), QStringLiteral("M"), {}, 0, true, true, false);
    EXPECT_EQ(normal, QSize(450, 180));
    EXPECT_EQ(enlarged, QSize(518, 207));
}

// The delay is measured on the program's clock: the dialog stays while exactly the delay has
// passed and goes once more has.
TEST_F(MessageFunctions, TheDelayClosesTheDialogOnlyAfterItHasPassedOnTheClock) {
    struct DelayCase {
        bool countsAsOk;
        int expected;
    };
    for (const DelayCase& c : {DelayCase{false, 3}, DelayCase{true, 1}}) {
        SCOPED_TRACE(c.countsAsOk);
        ManualClock clock;
        bool stillShownAtDelay = false;
        onDialog(kForm, [&](QWidget*) {
            clock.advance(std::chrono::milliseconds(3000));
            pumpFor(200);
            stillShownAtDelay = shownForm(kForm) != nullptr;
            clock.advance(std::chrono::milliseconds(1));
        });
        const int result = MU_ShowNotice(QStringLiteral("T"), QStringLiteral("M"), {}, 3000, false, false, c.countsAsOk);
        EXPECT_TRUE(stillShownAtDelay);
        EXPECT_EQ(result, c.expected);
    }
    ManualClock clock;
    onDialog(kForm, [&](QWidget*) { clock.advance(std::chrono::milliseconds(3001)); });
    EXPECT_EQ(MU_AskConfirm(QStringLiteral("T"), QStringLiteral("M"), {}, 3000), 3);
}

TEST_F(MessageFunctions, AClickBeforeTheDelayWinsAndTheTimerStops) {
    ManualClock clock;
    int resultLater = 0;
    onDialog(kForm, [&](QWidget* form) {
        auto* dialog = static_cast<TMessageForm*>(form);
        clock.advance(std::chrono::milliseconds(1000));
        dialog->OkButton->click();
        clock.advance(std::chrono::milliseconds(5000));
        pumpFor(100);
        resultLater = dialog->result();
    });
    EXPECT_EQ(MU_AskConfirm(QStringLiteral("T"), QStringLiteral("M"), {}, 3000), 1);
    EXPECT_EQ(resultLater, 1);
}

TEST_F(MessageFunctions, ThePasswordPromptTellsACancelFromATypedAbort) {
    struct PromptCase {
        QString typed;
        QString button;
        std::optional<QString> expected;
    };
    const QList<PromptCase> cases = {
        {QStringLiteral("s3cret pw"), QStringLiteral("OkButton"), QStringLiteral("s3cret pw")},
        {QStringLiteral("Abort"), QStringLiteral("OkButton"), QStringLiteral("Abort")},
        {QStringLiteral("typed"), QStringLiteral("btnAnnulla"), std::nullopt},
        {QStringLiteral("typed"), QStringLiteral("CloseButton_MU"), std::nullopt},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " " + c.button.toStdString());
        bool messageShown = true, iconShown = true, lockShown = false;
        QString title, ok, abort;
        onDialog(kForm, [&](QWidget* form) {
            auto* dialog = static_cast<TMessageForm*>(form);
            messageShown = dialog->MessageLabel->isVisible();
            iconShown = dialog->MessageImage->isVisible();
            lockShown = dialog->LockImage->isVisible();
            title = dialog->TitleText();
            ok = dialog->OkButton->text();
            abort = dialog->btnAnnulla->text();
            dialog->scEdit_Input->setFocus();
            QTest::keyClicks(dialog->scEdit_Input, c.typed);
            EXPECT_TRUE(grabToPng(dialog, QStringLiteral("password_prompt.png")));
            dialog->findChild<QAbstractButton*>(c.button)->click();
        });
        EXPECT_EQ(MU_AskPassword(QStringLiteral("Remove @1?"), QStringLiteral("hidden"), {QStringLiteral("book")}),
                  c.expected);
        EXPECT_FALSE(messageShown);
        EXPECT_FALSE(iconShown);
        EXPECT_TRUE(lockShown);
        EXPECT_EQ(title, QStringLiteral("Rimuovere book?"));
        EXPECT_EQ(ok, QStringLiteral("Sblocca"));
        EXPECT_EQ(abort, QStringLiteral("Annulla"));
    }
}

TEST_F(MessageFunctions, ThePasswordBoxEmptiesOnItsFirstFocusOnly) {
    TMessageForm form(0);
    form.SetPasswordPrompt();
    form.show();
    form.scEdit_Input->setText(QStringLiteral("stored"));
    form.OkButton->setFocus();
    QApplication::setActiveWindow(&form);
    form.scEdit_Input->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(form.scEdit_Input->text(), QString());
    EXPECT_EQ(form.scEdit_Input->property("Tag").toInt(), 1);
    form.scEdit_Input->setText(QStringLiteral("kept"));
    form.OkButton->setFocus();
    form.scEdit_Input->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(form.scEdit_Input->text(), QStringLiteral("kept"));
}

// A worker ends the dialog through a call queued to the main thread, with no user input, and
// the modal loop notices; a blocking dispatch from the main thread itself is refused.
TEST_F(MessageFunctions, AWorkerEndsAModalDialogThroughTheMainThread) {
    EXPECT_FALSE(runOnMainBlocking([] {}));
    std::atomic<bool> stop{false}, finished{false};
    std::thread worker([&] {
        while (!stop) {
            runOnMainBlocking([] {
                if (QWidget* form = shownForm(kForm)) static_cast<QDialog*>(form)->done(1);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        finished = true;
    });
    const int result = MU_AskConfirm(QStringLiteral("T"), QStringLiteral("M"));
    stop = true;
    // The worker may be waiting for the main thread: keep serving it until it is done.
    EXPECT_TRUE(waitPumping([&] { return finished.load(); }));
    worker.join();
    EXPECT_EQ(result, 1);
}

// With a main window the dialogs belong to it; without one they are windows of their own.
TEST_F(MessageFunctions, DialogsBelongToTheMainWindowWhenThereIsOne) {
    for (const bool withWindow : {false, true}) {
        SCOPED_TRACE(withWindow);
        std::unique_ptr<TPrimaryForm> window(withWindow ? new TPrimaryForm : nullptr);
        QWidget* owner = reinterpret_cast<QWidget*>(1);
        onDialog(kForm, [&](QWidget* form) {
            owner = form->parentWidget();
            static_cast<TMessageForm*>(form)->OkButton->click();
        });
        EXPECT_EQ(MU_ShowMessage(0, QStringLiteral("t"), QStringLiteral("m"), {}, 0, false, false, false), 1);
        EXPECT_EQ(owner, static_cast<QWidget*>(window.get()));
    }
}

TEST(BorderlessDialogShape, TopCornersAreRoundedAndBottomCornersSquare) {
    const QRegion shape = TBorderlessDialog::ShapeFor(QSize(100, 50));
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(99, 0)));
    EXPECT_TRUE(shape.contains(QPoint(0, 49)));
    EXPECT_TRUE(shape.contains(QPoint(99, 49)));
    EXPECT_TRUE(shape.contains(QPoint(50, 25)));
}

}  // namespace
