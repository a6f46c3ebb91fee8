#pragma once
// The modal dialog shown while an outgoing connection waits for its host: the elapsed time and
// the target ID, refreshed every second, and "Abort". The connection thread closes it when the
// attempt ends.

#include "server/connection_progress_timer.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

class TFMessageConnectionInProgress final : public QDialog {
public:
    // `onAbort`: sets the attempt's abort flag.
    TFMessageConnectionInProgress(QWidget* owner, const QString& hostId, std::function<void()> onAbort);
    ~TFMessageConnectionInProgress() override;

    // Rewrites the title and the line from the stopwatch. Dialog's thread.
    void UpdateMSG();
    QString MessageText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void btnAnnullaClick();
    void StopRefresh();

    QString FHostID;
    std::function<void()> FOnAbort;
    ConnectionStopwatch FStopwatch;
    QLabel* FTitle;
    QLabel* FMessage;
    QPushButton* FAbort;
    std::unique_ptr<ConnectionProgressTimer> FTimer;
};
