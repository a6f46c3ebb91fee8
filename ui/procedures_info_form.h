#pragma once
// The progress window of a procedure that runs in the background (remote printing): the title,
// one line of message, a circled percentage and "Abort". Not modal; the bar is refreshed from the
// window's percentage every 250 ms by a timer of the main thread while the window shows.
//
// Main thread only.

#include "ui/borderless_dialog.h"

#include <QTimer>
#include <functional>

class CircledProgressBar;
class QPushButton;

class TFHideProceduresInfo final : public TBorderlessDialog {
public:
    enum class TTypeMessage { CreateDoc, SendingDoc };
    static constexpr int kRefreshMs = 250;

    // `onAbort` runs when "Abort" is clicked while the window reports remote printing; the window
    // closes after it.
    explicit TFHideProceduresInfo(QWidget* Owner, std::function<void()> OnAbort);

    void SetProcedureType(const QString& Type) { _procedureType = Type; }
    QString ProcedureType() const { return _procedureType; }
    void SetPerc(int Perc) { _perc = Perc; }
    int Perc() const { return _perc; }
    void SetWindowTitle(const QString& Title) { SetTitleText(Title); }
    QString WindowMessage() const;
    void SetWindowMessage(const QString& Text);
    // "Creating document to print" or "Sending document to print ", then a blank and Suffix when
    // there is one.
    void SetWindowMessage(TTypeMessage TyMessage, const QString& Suffix);

    QLabel* MessageLabel = nullptr;
    CircledProgressBar* cPb = nullptr;
    QPushButton* btnAnnulla = nullptr;

protected:
    void CloseButtonClicked() override { btnAnnullaClick(); }
    void closeEvent(QCloseEvent* Event) override;

private:
    void btnAnnullaClick();

    QString _procedureType;
    int _perc = 0;
    std::function<void()> FOnAbort;
    QTimer FRefresh;
};
