#pragma once
// A progress ring: an arc that grows clockwise from the top with the value, the percentage in the
// middle. With an undetermined value (minimum == maximum) a quarter arc turns instead.

#include <QTimer>
#include <QWidget>

class CircledProgressBar : public QWidget {
public:
    explicit CircledProgressBar(QWidget* Parent = nullptr);

    void SetRange(int Minimum, int Maximum);
    // Clamped into the range.
    void SetValue(int Value);
    int Value() const { return FValue; }
    // The share done, 0 to 100; 0 while undetermined.
    int Percent() const;
    bool IsUndetermined() const { return FMinimum == FMaximum; }

    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    int FMinimum = 0;
    int FMaximum = 100;
    int FValue = 0;
    int FSpinAngle = 0;
    QTimer FSpin;
};
