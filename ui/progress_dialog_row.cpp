#include "ui/progress_dialog_row.h"

#include "foundation/language_lookup.h"
#include "ui/borderless_dialog.h"
#include "ui/kit/circled_progress_bar.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

ProgressDialogRow BuildProgressDialogRow(TBorderlessDialog& Dialog) {
    const ProgressDialogRow row{new QLabel(&Dialog), new CircledProgressBar(&Dialog),
                                new QPushButton(LF_TradStr(QStringLiteral("Abort")), &Dialog)};
    row.MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    row.cPb->setObjectName(QStringLiteral("cPb"));
    row.cPb->SetRange(0, 100);
    row.btnAnnulla->setObjectName(QStringLiteral("btnAnnulla"));
    auto* layout = new QHBoxLayout;
    layout->addWidget(row.cPb);
    layout->addWidget(row.MessageLabel, 1);
    layout->addWidget(row.btnAnnulla);
    Dialog.BodyLayout()->addLayout(layout);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        Dialog.move(screen->availableGeometry().center() - Dialog.rect().center());
    return row;
}
