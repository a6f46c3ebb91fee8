#pragma once
// "Set password": the access password the user chooses for the service installation. Confirm
// checks, each with its own warning and in this order: both boxes filled, the two texts equal,
// the password at least 4 characters long. The password is trimmed before the length test, so
// that blanks around a short password cannot make it long enough (the trimmed text is what the
// caller stores). The caller shows it modally and reads _sChoosenPassword, empty unless confirmed.
//
// Threads: main thread.

#include "ui/borderless_dialog.h"

class QLineEdit;
class QPushButton;

class TRequestClientCustomPassword : public TBorderlessDialog {
public:
    static constexpr int kMinimumPasswordLength = 4;

    explicit TRequestClientCustomPassword(QWidget* Owner);

    QString _sChoosenPassword;
    bool _bCanceled = true;
    QLineEdit* edtPassword;
    QLineEdit* edtPasswordConf;
    QPushButton* scGPButton_Annulla;
    QPushButton* scGPButton_Confirm;

protected:
    void showEvent(QShowEvent* Event) override;
    // The title-bar glyph closes without touching the fields.
    void CloseButtonClicked() override { done(3); }

private:
    void Confirm();
    void DoCancel();
};

// Shows the dialog modally; the chosen password trimmed, empty when none was chosen.
QString ShowRequestClientCustomPassword();
