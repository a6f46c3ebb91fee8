#include "ui/form_translation.h"

#include "foundation/dialog_captions.h"
#include "foundation/global_vars.h"
#include "foundation/ini_text_encoding.h"
#include "foundation/language_lookup.h"
#include "tests/support/rcdata_resource_fixture.h"
#include "tests/ui/test_language.h"
#include "tests/support/scoped_environment.h"
#include "ui/language_setup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

const QString kTestLanguage = QStringLiteral(
    "[MESSAGES_STRINGS]\r\n"
    "Aggiungi variabili=Inserisci variabili &#91;v&#93;\r\n"
    "[FRM_SAMPLE]\r\n"
    "FRM_SAMPLE=Esempio\r\n"
    "mnuFile=Archivio\r\n"
    "actOpen=Apri &#91;x&#93;\r\n"
    "rbOne=Uno &#91;1&#93;\r\n"
    "chkTwo=Due\r\n"
    "btnGo=Vai\r\n"
    "swAuto=Automatico\r\n"
    "lvHistory_ID=Identificativo\r\n"
    "lvHistory_Date=Data\r\n"
    "lblTitle=Titolo l`etichetta\r\n"
    "lblHinted=Etichetta\r\n"
    "lblEmpty=Never shown\r\n"
    "imgLogo=Marchio\r\n"
    "edtName=Il tuo nome\r\n"
    "edtPlain=Never shown\r\n"
    "cbChoice=Never shown\r\n"
    "tbRefresh=Aggiorna\r\n"
    "btnText=Testo\r\n"
    "btnLink=Collegamento\r\n"
    "grpOptions=Opzioni &#91;x&#93;\r\n"
    "chkInner=Interno\r\n"
    "tabGeneral=Generale\r\n"
    "btnInPage=Nel foglio\r\n"
    "pnlHeader=Intestazione\r\n"
    "pnlFlat=Piatto\r\n"
    "lblInFrame=Nella cornice\r\n"
    "[FRM_SAMPLE_HINTS]\r\n"
    "chkTwo=Suggerimento due\r\n"
    "btnGo=Vai ora\r\n"
    "swAuto=Passa da solo\r\n"
    "lblHinted=Suggerimento\r\n"
    "[PrimaryForm]\r\n"
    "PrimaryForm=Never shown\r\n"
    "btnConnect=Connetti\r\n");

// The kit's toggle switch until ui/ has one: a widget with both captions as properties.
QWidget* FindToggleSwitch(QWidget* parent, const QString& name) {
    auto* toggle = new QWidget(parent);
    toggle->setObjectName(name);
    toggle->setProperty("captionOn", QStringLiteral("On"));
    toggle->setProperty("captionOff", QStringLiteral("Off"));
    toggle->setToolTip(QStringLiteral("Switches by itself"));
    return toggle;
}

template <class W>
W* Named(QWidget* parent, const QString& name) {
    auto* widget = new W(parent);
    widget->setObjectName(name);
    return widget;
}

// One widget of each kind the walker knows, inside containers where the forms put them.
struct SampleForm {
    QWidget form;
    QMenu* menu = Named<QMenu>(&form, QStringLiteral("mnuFile"));
    QAction* open = new QAction(QStringLiteral("Open"), menu);
    QRadioButton* radio = Named<QRadioButton>(&form, QStringLiteral("rbOne"));
    QCheckBox* check = Named<QCheckBox>(&form, QStringLiteral("chkTwo"));
    QPushButton* button = Named<QPushButton>(&form, QStringLiteral("btnGo"));
    QWidget* toggle = FindToggleSwitch(&form, QStringLiteral("swAuto"));
    QTreeWidget* list = Named<QTreeWidget>(&form, QStringLiteral("lvHistory"));
    QLabel* label = Named<QLabel>(&form, QStringLiteral("lblTitle"));
    QLabel* hinted = Named<QLabel>(&form, QStringLiteral("lblHinted"));
    QLabel* empty = Named<QLabel>(&form, QStringLiteral("lblEmpty"));
    QLabel* image = Named<QLabel>(&form, QStringLiteral("imgLogo"));
    QLineEdit* edit = Named<QLineEdit>(&form, QStringLiteral("edtName"));
    QLineEdit* plain = Named<QLineEdit>(&form, QStringLiteral("edtPlain"));
    QComboBox* combo = Named<QComboBox>(&form, QStringLiteral("cbChoice"));
    QToolButton* variables = Named<QToolButton>(&form, QStringLiteral("btnVars"));
    QToolButton* refresh = Named<QToolButton>(&form, QStringLiteral("tbRefresh"));
    QToolButton* textButton = Named<QToolButton>(&form, QStringLiteral("btnText"));
    QToolButton* linkButton = Named<QToolButton>(&form, QStringLiteral("btnLink"));
    QGroupBox* group = Named<QGroupBox>(&form, QStringLiteral("grpOptions"));
    QCheckBox* inner = Named<QCheckBox>(group, QStringLiteral("chkInner"));
    QTabWidget* tabs = Named<QTabWidget>(&form, QStringLiteral("pages"));
    QWidget* page = Named<QWidget>(nullptr, QStringLiteral("tabGeneral"));
    QPushButton* inPage = Named<QPushButton>(page, QStringLiteral("btnInPage"));
    QFrame* panel = Named<QFrame>(&form, QStringLiteral("pnlHeader"));
    QFrame* flatPanel = Named<QFrame>(&form, QStringLiteral("pnlFlat"));
    QWidget* frame = Named<QWidget>(&form, QStringLiteral("frameEmbedded"));
    QLabel* inFrame = Named<QLabel>(frame, QStringLiteral("lblInFrame"));
    QDialog* otherForm = Named<QDialog>(&form, QStringLiteral("DLG_OTHER"));
    QPushButton* otherButton = Named<QPushButton>(otherForm, QStringLiteral("btnGo"));

    SampleForm() {
        form.setObjectName(QStringLiteral("FRM_SAMPLE"));
        form.setWindowTitle(QStringLiteral("Sample"));
        menu->setTitle(QStringLiteral("File"));
        open->setObjectName(QStringLiteral("actOpen"));
        menu->addAction(open);
        radio->setText(QStringLiteral("One"));
        check->setText(QStringLiteral("Two"));
        button->setText(QStringLiteral("Go"));
        list->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Date"), QStringLiteral("Note")});
        label->setText(QStringLiteral("Title"));
        hinted->setToolTip(QStringLiteral("A hint"));
        QPixmap pixmap(8, 8);
        pixmap.fill(Qt::blue);
        image->setPixmap(pixmap);
        image->setToolTip(QStringLiteral("Logo"));
        edit->setPlaceholderText(QStringLiteral("Your name"));
        edit->setText(QStringLiteral("typed"));
        edit->setLayoutDirection(Qt::RightToLeft);
        plain->setText(QStringLiteral("typed"));
        combo->addItem(QStringLiteral("A"));
        combo->setLayoutDirection(Qt::RightToLeft);
        variables->setText(QStringLiteral("{ }"));
        refresh->setText(QStringLiteral("Refresh"));
        refresh->setToolTip(QStringLiteral("Refresh"));
        refresh->setToolButtonStyle(Qt::ToolButtonIconOnly);
        refresh->setIcon(QIcon(pixmap));
        textButton->setText(QStringLiteral("Text"));
        textButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        linkButton->setText(QStringLiteral("Link"));  // the default style, but no icon: its text is what shows
        group->setTitle(QStringLiteral("Options"));
        inner->setText(QStringLiteral("Inner"));
        tabs->addTab(page, QStringLiteral("General"));
        inPage->setText(QStringLiteral("In page"));
        panel->setProperty("caption", QStringLiteral("Header"));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setMidLineWidth(1);
        flatPanel->setProperty("caption", QStringLiteral("Flat"));
        inFrame->setText(QStringLiteral("In frame"));
        otherButton->setText(QStringLiteral("Go"));
    }
};

class FormTranslation : public TestLanguageTest {
protected:
    FormTranslation() : TestLanguageTest(kTestLanguage) {}
};

TEST_F(FormTranslation, EveryKindOfControlIsTranslatedByItsName) {
    SampleForm s;
    LF_TranslateForm(&s.form, 0, true);

    EXPECT_EQ(s.form.windowTitle(), QStringLiteral("Esempio"));
    EXPECT_EQ(s.menu->title(), QStringLiteral("Archivio"));
    EXPECT_EQ(s.open->text(), QStringLiteral("Apri &#91;x&#93;")) << "menu items are not unescaped";
    EXPECT_EQ(s.radio->text(), QStringLiteral("Uno [1]"));
    EXPECT_EQ(s.check->text(), QStringLiteral("Due"));
    EXPECT_EQ(s.check->toolTip(), QStringLiteral("Suggerimento due"));
    EXPECT_EQ(s.button->text(), QStringLiteral("Vai"));
    EXPECT_EQ(s.button->toolTip(), QStringLiteral("Vai ora"));
    EXPECT_EQ(s.toggle->property("captionOn").toString(), QStringLiteral("Automatico"));
    EXPECT_EQ(s.toggle->property("captionOff").toString(), QStringLiteral("Automatico"));
    EXPECT_EQ(s.toggle->toolTip(), QStringLiteral("Passa da solo"));
    EXPECT_EQ(s.list->headerItem()->text(0), QStringLiteral("Identificativo"));
    EXPECT_EQ(s.list->headerItem()->text(1), QStringLiteral("Data"));
    EXPECT_EQ(s.list->headerItem()->text(2), QStringLiteral("Note"));
    EXPECT_EQ(s.label->text(), QStringLiteral("Titolo l'etichetta"));
    EXPECT_EQ(s.hinted->toolTip(), QStringLiteral("Suggerimento"));
    EXPECT_EQ(s.hinted->text(), QStringLiteral("Etichetta")) << "an empty label with a hint gets its text";
    EXPECT_EQ(s.empty->text(), QString()) << "an empty label without a hint stays empty";
    EXPECT_EQ(s.image->toolTip(), QStringLiteral("Marchio"));
    EXPECT_EQ(s.edit->placeholderText(), QStringLiteral("Il tuo nome"));
    EXPECT_EQ(s.edit->text(), QStringLiteral("typed"));
    EXPECT_EQ(s.edit->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(s.plain->text(), QStringLiteral("typed"));
    EXPECT_EQ(s.plain->placeholderText(), QString());
    EXPECT_EQ(s.combo->itemText(0), QStringLiteral("A"));
    EXPECT_EQ(s.combo->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(s.variables->toolTip(), QStringLiteral("Inserisci variabili [v]"));
    EXPECT_EQ(s.variables->text(), QStringLiteral("{ }"));
    EXPECT_EQ(s.refresh->toolTip(), QStringLiteral("Aggiorna"));
    EXPECT_EQ(s.textButton->text(), QStringLiteral("Testo"));
    EXPECT_EQ(s.linkButton->text(), QStringLiteral("Collegamento"));
    EXPECT_EQ(s.group->title(), QStringLiteral("Opzioni &#91;x&#93;")) << "container captions are not unescaped";
    EXPECT_EQ(s.inner->text(), QStringLiteral("Interno"));
    EXPECT_EQ(s.tabs->tabText(0), QStringLiteral("Generale"));
    EXPECT_EQ(s.inPage->text(), QStringLiteral("Nel foglio"));
    EXPECT_EQ(s.panel->property("caption").toString(), QStringLiteral(" Intestazione"));
    EXPECT_EQ(s.flatPanel->property("caption").toString(), QStringLiteral("Piatto"));
    EXPECT_EQ(s.inFrame->text(), QStringLiteral("Nella cornice"));
    EXPECT_EQ(s.otherButton->text(), QStringLiteral("Go")) << "another form translates itself";
}

TEST_F(FormTranslation, TheMainWindowKeepsItsCaptionAndEnglishSkipsTheWalk) {
    QWidget primary;
    primary.setObjectName(QStringLiteral("PrimaryForm"));
    primary.setWindowTitle(QStringLiteral("Zandrex Remote"));
    auto* connect = Named<QPushButton>(&primary, QStringLiteral("btnConnect"));
    connect->setText(QStringLiteral("Connect"));

    GV_sCurrentLanguageName = QStringLiteral("english");
    LF_TranslateForm(&primary, 0, true);
    EXPECT_EQ(connect->text(), QStringLiteral("Connect"));

    LF_TranslateForm(&primary, 0, false);
    EXPECT_EQ(primary.windowTitle(), QStringLiteral("Zandrex Remote"));
    EXPECT_EQ(connect->text(), QStringLiteral("Connetti"));
}

TEST(LanguageSetup, EnglishAppliesTheDialogCaptionsButDoesNotWalkTheMainWindow) {
    RcDataResourceFixture english(QStringLiteral("LangEnglish"),
                                  EncodeIniText(QStringLiteral("[MESSAGES_STRINGS]\r\nAttenzione=Warning!\r\n"
                                                               "[PrimaryForm]\r\nbtnConnect=Connect now\r\n"),
                                                IniTextEncoding::Utf16Le));
    ASSERT_TRUE(english.ok());
    ScopedEnvironment locale("LC_ALL", std::string("en_GB.UTF-8"));
    QWidget primary;
    primary.setObjectName(QStringLiteral("PrimaryForm"));
    auto* connect = Named<QPushButton>(&primary, QStringLiteral("btnConnect"));
    connect->setText(QStringLiteral("Connect"));

    LF_ImpostaLingua(&primary);
    EXPECT_EQ(GV_sCurrentLanguageName.get(), QStringLiteral("English"));
    EXPECT_EQ(GF_DialogCaptions().Warning, QStringLiteral("Warning!"));
    EXPECT_EQ(connect->text(), QStringLiteral("Connect"));
    GV_LanguageIni = nullptr;
    GV_sCurrentLanguageName = QString();
}

}  // namespace
