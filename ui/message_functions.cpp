#include "ui/message_functions.h"

#include "foundation/language_lookup.h"
#include "ui/message_form.h"

#include <QLabel>
#include <QLineEdit>

int MU_ShowMessage(int Kind, const QString& Title, const QString& Text, const QStringList& Arguments, int DelayMs,
                   bool StayOnTop, bool LongMessage, bool DelayCountsAsOk) {
    TMessageForm form(DelayMs);
    form.SetTitleText(LF_TradStrArgs(Title, Arguments));
    form.MessageLabel->setText(LF_TradStrArgs(Text, Arguments));
    form._IsMrOkCloseAuto = DelayCountsAsOk;
    form.SetKind(Kind);
    if (StayOnTop) form.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    form._LongMessage = LongMessage;
    return form.exec();
}

void MU_ShowInfo(const QString& Title, const QString& Text, const QStringList& Arguments, int DelayMs) {
    MU_ShowMessage(0, Title, Text, Arguments, DelayMs, false, false, false);
}

void MU_ShowWarning(const QString& Title, const QString& Text, const QStringList& Arguments, int DelayMs) {
    MU_ShowMessage(3, Title, Text, Arguments, DelayMs, false, false, false);
}

void MU_ShowError(const QString& Title, const QString& Text, const QStringList& Arguments, int DelayMs) {
    MU_ShowMessage(2, Title, Text, Arguments, DelayMs, false, false, false);
}

int MU_AskConfirm(const QString& Title, const QString& Text, const QStringList& Arguments, int DelayMs, bool StayOnTop,
                  bool LongMessage) {
    return MU_ShowMessage(1, Title, Text, Arguments, DelayMs, StayOnTop, LongMessage, false);
}

int MU_ShowNotice(const QString& Title, const QString& Text, const QStringList& Arguments, int DelayMs, bool StayOnTop,
                  bool LongMessage, bool DelayCountsAsOk) {
    return MU_ShowMessage(5, Title, Text, Arguments, DelayMs, StayOnTop, LongMessage, DelayCountsAsOk);
}

std::optional<QString> MU_ShowPasswordPrompt(const QString& Title, const QString& /*Text*/,
                                             const QStringList& Arguments, int DelayMs) {
    TMessageForm form(DelayMs);
    form.SetTitleText(LF_TradStrArgs(Title, Arguments));
    form.SetPasswordPrompt();
    if (form.exec() != 1) return std::nullopt;
    return form.scEdit_Input->text();
}

std::optional<QString> MU_AskPassword(const QString& Title, const QString& Text, const QStringList& Arguments,
                                      int DelayMs) {
    return MU_ShowPasswordPrompt(Title, Text, Arguments, DelayMs);
}
