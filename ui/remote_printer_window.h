#pragma once
// Remote printing as the main window plays it: on the host, the progress window of the jobs sent
// to a controller, its "Abort", and the choice of the controller a job goes to; on the
// controller, the progress a desktop viewer reports for a file it receives.
//
// Main thread, except PrintTarget (a pure function).

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TFHideProceduresInfo;

// The controller a print job goes to: the one of the last input action while it is still
// connected, else the first connected one; empty when none is connected.
QString PrintTarget(const QStringList& Controllers, const QString& LastAction);

struct RemotePrinterWindowParts {
    // The window's owner.
    QWidget* owner = nullptr;
    // The number of controllers connected to this host.
    std::function<int()> controllersConnected{};
    // Clears and sets the stop flag of printing to the controllers (the second also tells each
    // controller with queued files and deletes them).
    std::function<void()> startSending{};
    std::function<void()> stopSending{};
    // The warning box; empty: MU_ShowWarning.
    std::function<void(const QString& title, const QString& text)> warn{};
    std::function<void()> bringToFront{};
};

class RemotePrinterWindow {
public:
    explicit RemotePrinterWindow(RemotePrinterWindowParts Parts) : FParts(std::move(Parts)) {}
    ~RemotePrinterWindow();

    // Shows or updates the progress window. MessageType 0: the document is being made; 1: it is
    // being sent (Perc, and the file's number of the files queued). On the host nothing shows
    // without a connected controller; a desktop viewer's progress (`FromViewer`) needs none.
    void Show(int MessageType, int Perc, int SendingFileN, int TotalFileToSend, bool FromViewer = false);
    void Close();
    // "Abort": printing to the controllers stops; the window closes.
    void Stop();
    // A desktop viewer's report: "OPSHOW", "OPSHOWP" or "OPCLOSE"; other ops do nothing.
    void ViewerProgress(const QString& Op, int Progress, int Sending, int ToSend);

    // The progress window while it shows; null otherwise.
    TFHideProceduresInfo* form() const;

private:
    RemotePrinterWindowParts FParts;
    QPointer<TFHideProceduresInfo> FForm;
};
