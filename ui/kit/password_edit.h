#pragma once
// The password box of the settings and account forms. A stored password is loaded into it still
// encrypted and must never be shown nor saved back as typed: while its Tag is 0 the reveal button
// is hidden, and its first key press (seen before the box handles it) empties the box and sets
// Tag to 1, so only a retyped box counts as a new password. Setting the text from code does not
// count as typing.

#include <QLineEdit>

class QAction;

class PasswordEdit : public QLineEdit {
public:
    explicit PasswordEdit(QWidget* Parent = nullptr);

    int Tag() const { return property("Tag").toInt(); }
    // A load puts the stored text back with Tag 0.
    void SetTag(int Tag);
    QAction* RevealAction() const { return FReveal; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QAction* FReveal;
};
