#pragma once
// The common frame of the program's dialogs: no system border, a title panel of our own with the
// program icon, the title text and a close glyph, dragged by that panel; the font "Roboto" on
// every control; the window shaped as a rounded rectangle (corner ellipse 6 x 6) whose two bottom
// corners stay square. The form's objectName is the form's name, so LF_TranslateForm finds its
// language section.

#include <QDialog>
#include <QPoint>
#include <initializer_list>

class QLabel;
class QToolButton;
class QVBoxLayout;

class TBorderlessDialog : public QDialog {
public:
    // Owner null: owned by the main window when one exists, else a window of its own. CloseButtonName names the title-bar close
    // glyph, which ends the dialog with result 3 unless a subclass handles CloseButtonClicked.
    TBorderlessDialog(QWidget* Owner, const QString& FormName, const QSize& Size, const QString& CloseButtonName);

    void SetTitleText(const QString& Text);
    QString TitleText() const;

    QWidget* TitlePanel() const { return FTitlePanel; }
    QLabel* MainIcon() const { return FMainIcon; }
    QToolButton* CloseButton() const { return FCloseButton; }
    // Where the form puts its controls, below the title panel.
    QVBoxLayout* BodyLayout() const { return FBodyLayout; }
    // The dialog's bottom row: the buttons on its right, in this order.
    void AddButtonRow(std::initializer_list<QWidget*> Buttons);

    // The window shape for a size: rounded corners on top, square ones at the bottom.
    static QRegion ShapeFor(const QSize& Size);

protected:
    virtual void CloseButtonClicked();
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    QWidget* FTitlePanel;
    QLabel* FMainIcon;
    QLabel* FTitleLabel;
    QToolButton* FCloseButton;
    QVBoxLayout* FBodyLayout;
    QPoint FDragOffset;
    bool FDragging = false;
};

// The font every control of the forms uses.
inline constexpr const char* kFormsFontName = "Roboto";
