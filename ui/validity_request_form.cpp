#include "ui/validity_request_form.h"

#include "ui/form_translation.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TFValidityRequest::TFValidityRequest(QWidget* Owner)
    : TBorderlessDialog(Owner, QStringLiteral("FValidityRequest"), QSize(400, 170), QStringLiteral("CloseButton")) {
    setWindowTitle(QStringLiteral("REQUEST"));
    lblValidity = new QLabel(QStringLiteral("Validity"), this);
    lblValidity->setObjectName(QStringLiteral("lblValidity"));
    scValidity = new QComboBox(this);
    scValidity->setObjectName(QStringLiteral("scValidity"));
    scValidity->addItems({QStringLiteral("1 h"), QStringLiteral("4 h"), QStringLiteral("12 h")});
    scValidity->setCurrentIndex(0);
    btnAnnulla = new QPushButton(QStringLiteral("Abort"), this);
    btnAnnulla->setObjectName(QStringLiteral("btnAnnulla"));
    btnConfirm = new QPushButton(QStringLiteral("Confirm"), this);
    btnConfirm->setObjectName(QStringLiteral("btnConfirm"));

    auto* fields = new QVBoxLayout;
    fields->setContentsMargins(40, 20, 40, 0);
    fields->addWidget(lblValidity);
    fields->addWidget(scValidity);
    fields->addStretch(1);
    BodyLayout()->addLayout(fields, 1);
    AddButtonRow({btnAnnulla, btnConfirm});

    connect(btnConfirm, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(btnAnnulla, &QPushButton::clicked, this, [this] { done(3); });

    LF_ExportCaptions(this);
    LF_TranslateForm(this, 0, false);
}

void TFValidityRequest::Confirm() {
    static const int kHours[] = {1, 4, 12};
    const int index = scValidity->currentIndex();
    _validity = index >= 0 && index < 3 ? kHours[index] : -1;
    done(1);
}

void TFValidityRequest::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_Escape) {
        done(3);
        return;
    }
    TBorderlessDialog::keyPressEvent(Event);
}

void TFValidityRequest::showEvent(QShowEvent* Event) {
    TBorderlessDialog::showEvent(Event);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
