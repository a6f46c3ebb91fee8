#pragma once
// The code box of the verification dialogs: every change is checked (the dialog's rule enables its
// confirm button), Enter confirms only while that button is enabled, and the two buttons confirm
// or cancel. One wiring, so that the dialogs cannot differ in when a code may be confirmed.

#include <functional>

class QLineEdit;
class QObject;
class QPushButton;

struct VerificationCodeEntry {
    QObject* owner;  // the dialog: the connections end with it
    QLineEdit* box;
    QPushButton* confirmButton;
    QPushButton* cancelButton;
    std::function<void()> changed;
    std::function<void()> confirm;
    std::function<void()> cancel;
};

void WireVerificationCodeEntry(const VerificationCodeEntry& entry);
