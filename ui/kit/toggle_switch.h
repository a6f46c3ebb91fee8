#pragma once
// A toggle switch with a caption for each state. Its change handler (toggled) runs whenever the
// state changes, also when code sets it: loads that must not act set the program-wide
// switch-update flag instead of blocking the signal, as the handlers check that flag.
// captionOn / captionOff are what form translation sets from the switch's one key.

#include <QAbstractButton>

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QString captionOn READ CaptionOn WRITE SetCaptionOn)
    Q_PROPERTY(QString captionOff READ CaptionOff WRITE SetCaptionOff)

public:
    explicit ToggleSwitch(QWidget* Parent = nullptr);

    QString CaptionOn() const { return FCaptionOn; }
    QString CaptionOff() const { return FCaptionOff; }
    void SetCaptionOn(const QString& Caption);
    void SetCaptionOff(const QString& Caption);
    // The caption of the current state.
    QString CurrentCaption() const { return isChecked() ? FCaptionOn : FCaptionOff; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QString FCaptionOn;
    QString FCaptionOff;
};
