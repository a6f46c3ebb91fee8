#include "ui/form_translation.h"

#include "foundation/global_vars.h"
#include "foundation/ini_escape.h"
#include "foundation/language_lookup.h"
#include "foundation/program_log.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <exception>

namespace {

const QString kPrimaryForm = QStringLiteral("PrimaryForm");
const QString kAddVariablesText = QStringLiteral("{ }");

// One walk over one form: the language snapshot it reads and the form's sections.
class FormWalker {
public:
    FormWalker(const MemoryIniFile* Ini, const QString& Section)
        : FIni(Ini), FSection(Section), FHints(Section + QStringLiteral("_HINTS")) {}

    void TranslateFormCaption(QWidget* Form) const {
        if (Form->objectName() != kPrimaryForm)
            Form->setWindowTitle(Lookup(Form->objectName(), Form->windowTitle()));
    }

    void WalkChildren(const QObject* Parent) const {
        for (QObject* child : Parent->children()) {
            if (auto* action = qobject_cast<QAction*>(child))
                TranslateAction(action);
            else if (auto* widget = qobject_cast<QWidget*>(child))
                TranslateWidget(widget);
        }
    }

private:
    // The form text lookup: the section's value or Default, apostrophes restored.
    QString Lookup(const QString& Key, const QString& Default) const { return LF_FormText(FIni, FSection, Key, Default); }
    QString Translated(const QString& Key, const QString& Current) const { return IniUnescape(Lookup(Key, Current)); }
    QString HintTranslated(const QString& Key, const QString& Current) const {
        return IniUnescape(LF_FormText(FIni, FHints, Key, Current));
    }

    void TranslateAction(QAction* Action) const {
        if (!Action->objectName().isEmpty() && !Action->isSeparator())
            Action->setText(Lookup(Action->objectName(), Action->text()));
    }

    void TranslateWidget(QWidget* Widget) const {
        const QString name = Widget->objectName();
        if (auto* menu = qobject_cast<QMenu*>(Widget)) {
            if (!name.isEmpty())
                menu->setTitle(Lookup(name, menu->title()));
            WalkChildren(menu);
            return;
        }
        if (Widget->isWindow())
            return;  // another form: it translates itself
        if (IsToggleSwitch(Widget))
            return TranslateToggleSwitch(Widget);
        if (auto* lineEdit = qobject_cast<QLineEdit*>(Widget))
            return TranslateLineEdit(lineEdit);
        if (auto* comboBox = qobject_cast<QComboBox*>(Widget))
            return comboBox->setLayoutDirection(Qt::LeftToRight);
        if (IsOpaqueControl(Widget)) {
            if (!name.isEmpty())
                TranslateControl(Widget);
            return;
        }
        TranslateContainer(Widget);
        WalkChildren(Widget);
    }

    static bool IsToggleSwitch(const QWidget* Widget) {
        return Widget->property("captionOn").isValid() && Widget->property("captionOff").isValid();
    }

    // Controls whose children are their own parts, never the form's controls.
    static bool IsOpaqueControl(const QWidget* Widget) {
        if (qobject_cast<const QScrollArea*>(Widget))
            return false;
        return qobject_cast<const QAbstractButton*>(Widget) || qobject_cast<const QLabel*>(Widget) ||
               qobject_cast<const QAbstractScrollArea*>(Widget) || qobject_cast<const QAbstractSpinBox*>(Widget) ||
               qobject_cast<const QAbstractSlider*>(Widget) || qobject_cast<const QProgressBar*>(Widget);
    }

    void TranslateControl(QWidget* Widget) const {
        const QString name = Widget->objectName();
        if (auto* radio = qobject_cast<QRadioButton*>(Widget)) {
            radio->setText(Translated(name, radio->text()));
        } else if (auto* check = qobject_cast<QCheckBox*>(Widget)) {
            check->setText(Translated(name, check->text()));
            check->setToolTip(HintTranslated(name, check->toolTip()));
        } else if (auto* button = qobject_cast<QPushButton*>(Widget)) {
            button->setText(Translated(name, button->text()));
            button->setToolTip(HintTranslated(name, button->toolTip()));
        } else if (auto* toolButton = qobject_cast<QToolButton*>(Widget)) {
            TranslateToolButton(toolButton);
        } else if (auto* label = qobject_cast<QLabel*>(Widget)) {
            TranslateLabel(label);
        } else if (qobject_cast<QTreeView*>(Widget) || qobject_cast<QTableView*>(Widget)) {
            TranslateColumnHeaders(static_cast<QAbstractItemView*>(Widget));
        }
    }

    void TranslateToggleSwitch(QWidget* Switch) const {
        const QString name = Switch->objectName();
        if (name.isEmpty())
            return;
        Switch->setProperty("captionOn", Translated(name, Switch->property("captionOn").toString()));
        Switch->setProperty("captionOff", Translated(name, Switch->property("captionOff").toString()));
        Switch->setToolTip(HintTranslated(name, Switch->toolTip()));
    }

    void TranslateLineEdit(QLineEdit* Edit) const {
        Edit->setLayoutDirection(Qt::LeftToRight);
        if (!Edit->objectName().isEmpty() && !Edit->placeholderText().isEmpty())
            Edit->setPlaceholderText(Translated(Edit->objectName(), Edit->placeholderText()));
    }

    void TranslateToolButton(QToolButton* Button) const {
        const QString name = Button->objectName();
        if (Button->text() == kAddVariablesText) {
            const MemoryIniFile* ini = FIni;
            const QString hint = ini ? ini->ReadString(kMessagesSection, QStringLiteral("Aggiungi variabili"),
                                                       QStringLiteral("Add variables"))
                                     : QStringLiteral("Add variables");
            Button->setToolTip(IniUnescape(hint));
        } else if (!Button->text().isEmpty() && (Button->toolButtonStyle() != Qt::ToolButtonIconOnly || Button->icon().isNull())) {
            // A tool button without an icon shows its text whatever its style says.
            Button->setText(Translated(name, Button->text()));
        } else {
            Button->setToolTip(Translated(name, Button->toolTip()));
        }
    }

    void TranslateLabel(QLabel* Label) const {
        const QString name = Label->objectName();
        if (Label->text().isEmpty() && !Label->pixmap().isNull()) {
            Label->setToolTip(Translated(name, Label->toolTip()));  // an image
            return;
        }
        const QString hint = HintTranslated(name, Label->toolTip());
        Label->setToolTip(hint);
        if (!Label->text().isEmpty() || !hint.isEmpty())
            Label->setText(Translated(name, Label->text()));
    }

    void TranslateColumnHeaders(QAbstractItemView* View) const {
        QAbstractItemModel* model = View->model();
        if (!model)
            return;
        for (int column = 0; column < model->columnCount(); ++column) {
            const QString caption = model->headerData(column, Qt::Horizontal).toString();
            const QString key = View->objectName() + QLatin1Char('_') + caption;
            model->setHeaderData(column, Qt::Horizontal, Translated(key, caption));
        }
    }

    void TranslateContainer(QWidget* Container) const {
        const QString name = Container->objectName();
        if (auto* group = qobject_cast<QGroupBox*>(Container)) {
            if (!name.isEmpty() && !group->title().isEmpty())
                group->setTitle(Lookup(name, group->title()));
        } else if (auto* tabs = qobject_cast<QTabWidget*>(Container)) {
            for (int index = 0; index < tabs->count(); ++index) {
                const QString page = tabs->widget(index)->objectName();
                if (!page.isEmpty() && !tabs->tabText(index).isEmpty())
                    tabs->setTabText(index, Lookup(page, tabs->tabText(index)));
            }
        } else if (auto* panel = qobject_cast<QFrame*>(Container); panel && panel->property("caption").isValid()) {
            const QString caption = panel->property("caption").toString();
            if (!name.isEmpty() && !caption.isEmpty())
                panel->setProperty("caption", (IsRaisedInLoweredBevel(panel) ? QStringLiteral(" ") : QString()) +
                                                  Lookup(name, caption));
        }
    }

    // Qt draws a Panel frame with a sunken shadow and a mid line as a raised bevel inside a
    // lowered one.
    static bool IsRaisedInLoweredBevel(const QFrame* Panel) {
        return Panel->frameShape() == QFrame::Panel && Panel->frameShadow() == QFrame::Sunken && Panel->midLineWidth() > 0;
    }

    const MemoryIniFile* FIni;
    QString FSection;
    QString FHints;
};

}  // namespace

void LF_TranslateForm(QWidget* Form, int /*Level*/, bool SkipIfEnglish) {
    if (!Form)
        return;
    if (SkipIfEnglish && GV_sCurrentLanguageName.get().compare(QStringLiteral("English"), Qt::CaseInsensitive) == 0)
        return;
    try {
        const std::shared_ptr<const MemoryIniFile> ini = GV_LanguageIni.get();
        const FormWalker walker(ini.get(), Form->objectName());
        walker.TranslateFormCaption(Form);
        walker.WalkChildren(Form);
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[UN_LanguageFunction.LF_TranslateForm] EX ") + QString::fromLocal8Bit(e.what()), false);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[UN_LanguageFunction.LF_TranslateForm] EX unknown exception"), false);
    }
}

void LF_ModifyFontsFor(QWidget*, const QString&) {}

void LF_ExportCaptions(QWidget*) {}
