#pragma once
// Asks how long a temporary connection string stays valid. _validity: 0 until confirmed, then 1,
// 4 or 12 hours, -1 when no item is selected. Abort, the title-bar close and Escape leave it.

#include "ui/borderless_dialog.h"

class QComboBox;
class QLabel;
class QPushButton;

class TFValidityRequest : public TBorderlessDialog {
public:
    explicit TFValidityRequest(QWidget* Owner);

    int _validity = 0;
    QLabel* lblValidity;
    QComboBox* scValidity;
    QPushButton* btnAnnulla;
    QPushButton* btnConfirm;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void Confirm();
};
