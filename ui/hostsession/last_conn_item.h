#pragma once
// The small frame of the home page's lists (the last connections and the connected controllers):
// a computer glyph, the grouped identifier with a second text, and a date. The list decides what
// a press and the hover do (callbacks); the frame only draws its highlight.
//
// Threads: main thread only.

#include <QFrame>
#include <functional>

class QLabel;
class IRemoteMainForm;

class TFormLastConnItem final : public QFrame {
public:
    static constexpr int kWidth = 311;
    static constexpr int kHeight = 37;
    // The highlight: #A0A0A4 at opacity 150 (the stored colour 10789024).
    static constexpr QRgb kOverColour = 0xA0A0A4;
    static constexpr int kOverOpacity = 150;

    // `idhost` as the creator passes it (grouped in threes); `fmain` is not owned.
    TFormLastConnItem(QWidget* Parent, IRemoteMainForm* fmain, const QString& idhost);

    QString _idhost;
    IRemoteMainForm* _fmain;

    QWidget* scGPPanel_Background;
    QWidget* scGPPanel_Icon;
    QLabel* scGPCharImage_Pc;
    QWidget* scGPPanel_Labels;
    QLabel* scGPLabel_IdRemote;
    QLabel* scGPLabel_LastConnDate;

    // Highlight on or off.
    void SetColorOver(bool Over);
    bool ColorOver() const { return FOver; }

    // Any mouse button pressed on the frame or inside it; entering and leaving it.
    std::function<void(TFormLastConnItem&)> OnItemMouseDown{};
    std::function<void(TFormLastConnItem&)> OnItemMouseEnter{};
    std::function<void(TFormLastConnItem&)> OnItemMouseLeave{};

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;

private:
    bool FOver = false;
};
