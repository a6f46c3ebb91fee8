#include "ui/settings/restricted_list.h"

#include "foundation/input_validation.h"
#include "ui/settings/settings_save.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

void AddRestrictedEntry(const SettingsWidgets& Widgets) {
    Widgets.scGPLabel_NotValidIDIP->hide();
    const QString typed = Widgets.scGPEdit_RestrictIDIP->text().trimmed();
    if (typed.isEmpty())
        return;
    if (!GF_IsValidIDOrIP(typed)) {
        Widgets.scGPLabel_NotValidIDIP->show();
        return;
    }
    // Appending marks the settings modified (the list's rows are tracked).
    Widgets.scListBox_RestrictedIDIP->addItem(RestrictedEntry(typed));
    Widgets.scGPEdit_RestrictIDIP->clear();
}

void RemoveRestrictedEntries(const SettingsWidgets& Widgets) {
    qDeleteAll(Widgets.scListBox_RestrictedIDIP->selectedItems());
}

void ConnectRestrictedList(const SettingsWidgets& Widgets, QObject* Context) {
    const SettingsWidgets* w = &Widgets;
    QObject::connect(Widgets.scGPGlyphButton_addIPID, &QToolButton::clicked, Context, [w] { AddRestrictedEntry(*w); });
    // Enter adds whatever the add button's state: the edit is usable while the list is shown.
    QObject::connect(Widgets.scGPEdit_RestrictIDIP, &QLineEdit::returnPressed, Context, [w] { AddRestrictedEntry(*w); });
    QObject::connect(Widgets.scGPGlyphButton_RemovePID, &QToolButton::clicked, Context, [w] { RemoveRestrictedEntries(*w); });
    QListWidget* list = Widgets.scListBox_RestrictedIDIP;
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* remove = new QAction(QStringLiteral("Delete"), list);
    remove->setObjectName(QStringLiteral("Delete1"));
    list->addAction(remove);
    QObject::connect(remove, &QAction::triggered, Context, [w] { RemoveRestrictedEntries(*w); });
}
