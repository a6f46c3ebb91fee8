#include "ui/settings/recording_controls.h"

#include "foundation/global_vars.h"
#include "foundation/operator_logged_in.h"
#include "foundation/language_lookup.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>

namespace {

QAbstractButton* RecordingSwitch(const SettingsWidgets& w) { return w.button(QStringLiteral("scGPToggleSwitch_AllowAutoRec")); }

QString AskWithDialog(const QString& title, const QString& start) {
    QFileDialog dialog(nullptr, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, LF_TradStr(QStringLiteral("Select")));
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first() : QString();
}

}  // namespace

void scGPButton_SelPathClick(const SettingsWidgets& Widgets, const ChooseFolder& Choose) {
    if (!GF_OperatorLoggedIn()) {
        RecordingSwitch(Widgets)->setChecked(false);
        return;
    }
    const QString title = LF_TradStr(QStringLiteral("Select Directory"));
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QString folder = Choose ? Choose(title, desktop) : AskWithDialog(title, desktop);
    if (folder.isEmpty())
        return;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    Widgets.edit(QStringLiteral("scGPEdit_CustomRecordingPath"))->setText(folder);
}

void ConnectRecordingControls(const SettingsWidgets& Widgets, QObject* Context, std::function<ChooseFolder()> Choose) {
    QAbstractButton* toggle = RecordingSwitch(Widgets);
    QObject::connect(toggle, &QAbstractButton::toggled, Context, [toggle](bool on) {
        if (on && !GF_OperatorLoggedIn() && !GV_LoadingSettings)
            toggle->setChecked(false);
    });
    const SettingsWidgets* w = &Widgets;
    QObject::connect(Widgets.button(QStringLiteral("scGPButton_SelPath")), &QAbstractButton::clicked, Context,
                     [w, Choose = std::move(Choose)] { scGPButton_SelPathClick(*w, Choose ? Choose() : ChooseFolder()); });
}
