#pragma once
// The short notice that fades out ("Options saved successfully"): shown without being modal, one
// second later its opacity falls from 255 to 0 and it hides. Created once and shown again; the
// second is measured on the program's clock. Without a compositor only the hide is visible.

#include <QWidget>

class QLabel;
class TTHCloseForm;

class TFormFadeMessage : public QWidget {
public:
    explicit TFormFadeMessage(QWidget* Owner = nullptr);

    QLabel* scGPLabel_Message;
    // The one-second wait before the fade.
    TTHCloseForm* TimerFade;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void Fade();
};
