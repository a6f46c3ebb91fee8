#pragma once
// The one-value dialog ("Insert Alias"): a prompt, an edit that starts empty, "Confirm" and
// "Close". A text shorter than _minLength is refused with an error and the dialog stays open;
// "Close", the title-bar button and Escape leave _value as the caller set it.

#include "ui/borderless_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TFGeneralRequest final : public TBorderlessDialog {
public:
    static constexpr int kWidth = 460;
    static constexpr int kHeight = 190;
    // Owner: the main window, on which the dialog is centred.
    explicit TFGeneralRequest(QWidget* Owner);

    QString _value;
    int _minLength = 2;
    bool _isDirectoryName = false;
    bool _isAliasName = false;

    QLabel* pan_title;
    QLabel* scGPPanel_LabelText;
    QLineEdit* ED_Value;
    QPushButton* btnOK;
    QPushButton* btnAnnulla;

    // The prompt: the translation of Text.
    void SetPrompt(const QString& Text);

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void Confirm();
};
