#include "ui/procedures_info_form.h"

#include "foundation/language_lookup.h"
#include "foundation/program_log.h"
#include "ui/kit/circled_progress_bar.h"
#include "ui/progress_dialog_row.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

TFHideProceduresInfo::TFHideProceduresInfo(QWidget* Owner, std::function<void()> OnAbort)
    : TBorderlessDialog(Owner, QStringLiteral("FHideProceduresInfo"), QSize(604, 122), QStringLiteral("btnClose")),
      FOnAbort(std::move(OnAbort)) {
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(604, 122);
    TitlePanel()->setObjectName(QStringLiteral("pan_title"));
    const ProgressDialogRow row = BuildProgressDialogRow(*this);
    MessageLabel = row.MessageLabel;
    cPb = row.cPb;
    btnAnnulla = row.btnAnnulla;
    connect(btnAnnulla, &QPushButton::clicked, this, [this] { btnAnnullaClick(); });
    FRefresh.setInterval(kRefreshMs);
    connect(&FRefresh, &QTimer::timeout, this, [this] {
        if (isVisible())
            cPb->SetValue(_perc);
    });
    FRefresh.start();
}

QString TFHideProceduresInfo::WindowMessage() const { return MessageLabel->text(); }

void TFHideProceduresInfo::SetWindowMessage(const QString& Text) {
    MessageLabel->setText(Text);
    MessageLabel->repaint();
}

void TFHideProceduresInfo::SetWindowMessage(TTypeMessage TyMessage, const QString& Suffix) {
    QString text = TyMessage == TTypeMessage::CreateDoc ? LF_TradStr(QStringLiteral("Creating document to print"))
                                                        : LF_TradStr(QStringLiteral("Sending document to print "));
    if (!Suffix.isEmpty())
        text += QLatin1Char(' ') + Suffix;
    SetWindowMessage(text);
}

void TFHideProceduresInfo::btnAnnullaClick() {
    if (_procedureType == QLatin1String("REMOTEPRINTER") && FOnAbort)
        FOnAbort();
    // The abort may have closed the window already.
    if (isVisible())
        close();
}

void TFHideProceduresInfo::closeEvent(QCloseEvent* Event) {
    _perc = 0;
    FRefresh.stop();
    GF_WriteLog(QStringLiteral("[TFHideProceduresInfo.FormClose] Closing"), false);
    TBorderlessDialog::closeEvent(Event);
}
