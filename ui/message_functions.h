#pragma once
// The message functions every message box, confirmation and password question of the program
// goes through. Title and text are English and translated through the messages section, with
// "@1".."@n" replaced by the arguments. DelayMs > 0 closes the dialog by itself after that long
// (on the program's clock). All are modal and return once the dialog has closed; results are 1 for
// OK, Yes, Unlock or Close, 3 for Abort, No, the title-bar close and, unless the delay counts as
// OK, the delay. Main thread.

#include <QString>
#include <QStringList>
#include <optional>

int MU_ShowMessage(int Kind, const QString& Title, const QString& Text, const QStringList& Arguments, int DelayMs,
                   bool StayOnTop, bool LongMessage, bool DelayCountsAsOk);
void MU_ShowInfo(const QString& Title, const QString& Text, const QStringList& Arguments = {}, int DelayMs = 0);
void MU_ShowWarning(const QString& Title, const QString& Text, const QStringList& Arguments = {}, int DelayMs = 0);
void MU_ShowError(const QString& Title, const QString& Text, const QStringList& Arguments = {}, int DelayMs = 0);
int MU_AskConfirm(const QString& Title, const QString& Text, const QStringList& Arguments = {}, int DelayMs = 0,
                  bool StayOnTop = false, bool LongMessage = false);
int MU_ShowNotice(const QString& Title, const QString& Text, const QStringList& Arguments = {}, int DelayMs = 0,
                  bool StayOnTop = false, bool LongMessage = false, bool DelayCountsAsOk = false);

// The password question: the typed text when confirmed with "Unlock", no value otherwise (so a
// password that reads "Abort" is still a password). Text is not shown.
std::optional<QString> MU_AskPassword(const QString& Title, const QString& Text, const QStringList& Arguments = {},
                                      int DelayMs = 0);
std::optional<QString> MU_ShowPasswordPrompt(const QString& Title, const QString& Text,
                                             const QStringList& Arguments = {}, int DelayMs = 0);
