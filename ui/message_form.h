#pragma once
// The program's styled message dialog: information, question, error, warning and notice, and the
// password question. Built and shown by the message functions (ui/message_functions.h).

#include "ui/borderless_dialog.h"

#include <QColor>

class QLabel;
class QLineEdit;
class QPushButton;
class TTHCloseForm;

class TMessageForm : public TBorderlessDialog {
public:
    // DelayMs > 0: the dialog closes itself that long after it is shown.
    explicit TMessageForm(int DelayMs);

    // Kinds 0 information, 1 question, 2 error, 3 warning, 5 notice.
    void SetKind(int Kind);
    // The password variant: icon hidden, message hidden, password box with the lock image.
    void SetPasswordPrompt();

    QLabel* MessageLabel;
    QLabel* MessageImage;
    QWidget* ImagePanel;
    QWidget* MiddleContainer;
    QLineEdit* scEdit_Input;
    QLabel* LockImage;
    QPushButton* btnAnnulla;
    QPushButton* OkButton;

    bool _LongMessage = false;
    bool _IsMrOkCloseAuto = false;

    void done(int Result) override;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void SetIcon(QChar Glyph, const QColor& Colour);
    void CentreSingleButton();
    void MoveOkToSecondButtonPlace();

    QWidget* FButtonBar;
    TTHCloseForm* _TTHCloseForm = nullptr;
    bool FShownOnce = false;
};
