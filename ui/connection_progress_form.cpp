#include "ui/connection_progress_form.h"

#include "foundation/language_lookup.h"
#include "server/outgoing_connection_texts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TFMessageConnectionInProgress::TFMessageConnectionInProgress(QWidget* owner, const QString& hostId,
                                                             std::function<void()> onAbort)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), FHostID(hostId), FOnAbort(std::move(onAbort)),
      FTitle(new QLabel(this)), FMessage(new QLabel(this)), FAbort(new QPushButton(LF_TradStr(QStringLiteral("Abort")), this)) {
    setObjectName(QStringLiteral("FMessageConnectionInProgress"));
    setModal(true);
    FTitle->setObjectName(QStringLiteral("scGPLabel_title"));
    FMessage->setObjectName(QStringLiteral("IncomingMessageLabel"));
    FAbort->setObjectName(QStringLiteral("btnAnnulla"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTitle);
    layout->addWidget(FMessage);
    layout->addWidget(FAbort, 0, Qt::AlignRight);
    connect(FAbort, &QPushButton::clicked, this, [this] { btnAnnullaClick(); });
    // The beat's thread only queues the refresh: the dialog may be closing meanwhile.
    QPointer<TFMessageConnectionInProgress> self(this);
    FTimer = std::make_unique<ConnectionProgressTimer>([self] {
        QMetaObject::invokeMethod(
            qApp, [self] { if (self) self->UpdateMSG(); }, Qt::QueuedConnection);
    });
}

TFMessageConnectionInProgress::~TFMessageConnectionInProgress() { StopRefresh(); }

void TFMessageConnectionInProgress::UpdateMSG() {
    FTitle->setText(ConnectionProgressTitle());
    FMessage->setText(ConnectionProgressText(FStopwatch.Elapsed(), FHostID));
}

QString TFMessageConnectionInProgress::MessageText() const { return FMessage->text(); }

void TFMessageConnectionInProgress::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    UpdateMSG();
}

void TFMessageConnectionInProgress::closeEvent(QCloseEvent* event) {
    StopRefresh();
    QDialog::closeEvent(event);
}

void TFMessageConnectionInProgress::btnAnnullaClick() {
    if (FOnAbort)
        FOnAbort();
    close();
}

void TFMessageConnectionInProgress::StopRefresh() {
    FStopwatch.Stop();
    FTimer.reset();
}
