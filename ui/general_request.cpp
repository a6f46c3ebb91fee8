#include "ui/general_request.h"

#include "foundation/language_lookup.h"
#include "ui/form_translation.h"
#include "ui/message_functions.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFGeneralRequest::TFGeneralRequest(QWidget* Owner)
    : TBorderlessDialog(Owner, QStringLiteral("FGeneralRequest"), QSize(kWidth, kHeight), QStringLiteral("CloseButton_GR")) {
    SetTitleText(QStringLiteral("Insert Alias"));
    pan_title = new QLabel(this);  // the title panel's caption, under its own name for the translation
    pan_title->setObjectName(QStringLiteral("pan_title"));
    pan_title->setText(QStringLiteral("Insert Alias"));
    pan_title->hide();
    scGPPanel_LabelText = new QLabel(this);
    scGPPanel_LabelText->setObjectName(QStringLiteral("scGPPanel_LabelText"));
    scGPPanel_LabelText->setTextFormat(Qt::PlainText);
    ED_Value = new QLineEdit(this);
    ED_Value->setObjectName(QStringLiteral("ED_Value"));
    btnAnnulla = new QPushButton(QStringLiteral("Close"), this);
    btnAnnulla->setObjectName(QStringLiteral("btnAnnulla"));
    btnOK = new QPushButton(QStringLiteral("Confirm"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnAnnulla->setAutoDefault(false);
    btnOK->setAutoDefault(false);

    auto* fields = new QVBoxLayout;
    fields->setContentsMargins(40, 16, 40, 0);
    fields->addWidget(scGPPanel_LabelText);
    fields->addWidget(ED_Value);
    fields->addStretch(1);
    BodyLayout()->addLayout(fields, 1);
    AddButtonRow({btnAnnulla, btnOK});

    connect(btnOK, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(btnAnnulla, &QPushButton::clicked, this, [this] { done(3); });

    LF_ExportCaptions(this);
    LF_TranslateForm(this, 0, false);
    SetTitleText(pan_title->text());
}

void TFGeneralRequest::SetPrompt(const QString& Text) { scGPPanel_LabelText->setText(LF_TradStr(Text)); }

void TFGeneralRequest::showEvent(QShowEvent* Event) {
    TBorderlessDialog::showEvent(Event);
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    ED_Value->setFocus();
}

void TFGeneralRequest::Confirm() {
    const QString text = ED_Value->text();
    if (text.size() < _minLength) {
        MU_ShowError(QStringLiteral("Error"), QStringLiteral("The alias must be at least @1 characters long"),
                     {QString::number(_minLength)});
        return;
    }
    _value = text;
    done(1);
}
