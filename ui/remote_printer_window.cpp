#include "ui/remote_printer_window.h"

#include "foundation/program_log.h"
#include "ui/message_functions.h"
#include "ui/procedures_info_form.h"

QString PrintTarget(const QStringList& Controllers, const QString& LastAction) {
    if (Controllers.isEmpty())
        return {};
    return Controllers.contains(LastAction) ? LastAction : Controllers.first();
}

RemotePrinterWindow::~RemotePrinterWindow() { delete FForm.data(); }

TFHideProceduresInfo* RemotePrinterWindow::form() const { return FForm.data(); }

void RemotePrinterWindow::Show(int MessageType, int Perc, int SendingFileN, int TotalFileToSend, bool FromViewer) {
    if (!FromViewer && (!FParts.controllersConnected || FParts.controllersConnected() <= 0)) {
        const QString title = QStringLiteral("Warning");
        const QString text = QStringLiteral("There are no computers connected to which to send the document to print");
        if (FParts.warn)
            FParts.warn(title, text);
        else
            MU_ShowWarning(title, text);
        return;
    }
    if (!FromViewer && FParts.startSending)
        FParts.startSending();
    QString suffix;
    if (MessageType == 1) {
        if (Perc != 0)
            suffix = QString::number(Perc) + QLatin1Char('%');
        if (SendingFileN > 0)
            suffix += QStringLiteral("  ") + QString::number(SendingFileN) + QLatin1Char('/') +
                      QString::number(TotalFileToSend);
    }
    if (!FForm) {
        FForm = new TFHideProceduresInfo(FParts.owner, [this] { Stop(); });
        FForm->SetProcedureType(QStringLiteral("REMOTEPRINTER"));
        FForm->SetWindowTitle(QStringLiteral("Zandrex Remote"));
        FForm->SetPerc(Perc);
        if (MessageType == 0)
            GF_WriteLog(QStringLiteral("[TPrimaryForm.ShowRemotePrinterWindow] SetWindowMessage 0"), false);
        FForm->SetWindowMessage(TFHideProceduresInfo::TTypeMessage::CreateDoc,
                                MessageType == 1 ? suffix : QString());
        FForm->show();
        if (FParts.bringToFront)
            FParts.bringToFront();
        return;
    }
    if (MessageType == 1) {
        // The bar follows the progress reported since the window opened.
        FForm->SetPerc(Perc);
        FForm->SetWindowMessage(TFHideProceduresInfo::TTypeMessage::SendingDoc, suffix);
    }
}

void RemotePrinterWindow::Close() {
    if (FForm)
        FForm->close();
}

void RemotePrinterWindow::Stop() {
    if (FParts.stopSending)
        FParts.stopSending();
    Close();
}

void RemotePrinterWindow::ViewerProgress(const QString& Op, int Progress, int Sending, int ToSend) {
    if (Op == QLatin1String("OPSHOW"))
        Show(0, 0, 0, 0, true);
    else if (Op == QLatin1String("OPSHOWP"))
        Show(1, Progress, Sending, ToSend, true);
    else if (Op == QLatin1String("OPCLOSE"))
        Close();
}
