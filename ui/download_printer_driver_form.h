#pragma once
// The remote printer driver's download window: the driver's package downloaded into the program's
// temporary folder ("PrinterDriver.zip"), its percentage shown while the length is known, "Abort"
// cancelling it; then its signature (the link + ".sig", checked as an update package's) and, when
// the maker signed it, unpacked beside itself, deleted, and its setup ("SetupVARivozov") started.
// A failed download or a package without a valid signature shows the error box (closing itself
// after 50 s) and leaves no file; a package that does not unpack is logged and deleted. Either way
// no setup starts and the window closes. Each window frees itself when it closes.
//
// Main thread only.

#include "ui/borderless_dialog.h"

#include <QString>
#include <QStringList>
#include <functional>

class CircledProgressBar;
class QLabel;
class QPushButton;

// The driver's package on the maker's download server.
QString PrinterDriverLink();
// "Downloading driver setup NN%" (translated) while the length is known; empty otherwise.
QString DriverDownloadProgressText(qint64 Received, qint64 Total);

struct DownloadPrinterDriverParts {
    // The error box; empty: MU_ShowError.
    std::function<void(const QString& Title, const QString& Text, const QStringList& Arguments, int DelayMs)> showError{};
    // Starts the setup in `Folder`; true when it runs. Empty: the shell runs it, detached.
    std::function<bool(const QString& Setup, const QString& Folder)> runSetup{};
};

class TFDownloadPrinterDriver final : public TBorderlessDialog {
public:
    static constexpr int kErrorBoxCloseMs = 50000;
    static constexpr int kStartDelayMs = 200;

    explicit TFDownloadPrinterDriver(QWidget* Owner, DownloadPrinterDriverParts Parts = {});

    void SetLink(const QString& Link) { _link = Link; }
    void SetMessage(const QString& Msg);
    QString Message() const;

    QLabel* MessageLabel = nullptr;
    CircledProgressBar* cPb = nullptr;
    QPushButton* btnAnnulla = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    void CloseButtonClicked() override { btnAnnullaClick(); }

private:
    void run();
    // The archive's path when it and its valid signature arrived; empty otherwise (`_errorString`
    // says why) and nothing of either left.
    QString runDownload();
    // One file: true when the whole of it arrived; a partial file is removed.
    bool download(const QString& Link, const QString& File, qint64 MaxBytes, bool ShowProgress);
    void runInstall(const QString& Archive);
    void btnAnnullaClick() { _abort = true; }

    DownloadPrinterDriverParts FParts;
    QString _link;
    QString _errorString;
    bool _abort = false;
    bool FStarted = false;
};

// Opens a new download window for the driver's package (not modal).
void DownloadAndInstallPrinterDriver(QWidget* Owner);
