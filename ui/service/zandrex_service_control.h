#pragma once
// The window's side of the program's service "ZandrexService": installing and starting it with
// the questions and the elevation that needs, stopping and removing it, reading its state into
// the service switch, and the service pipe.
//
// Threads: main thread; ManageZandrexService queues itself there from any other.

#include "foundation/custom_types.h"
#include "ui/service/service_pipe_client.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

class IElevationBroker;
class QAbstractButton;

// What the service work reaches of the window and the system, and what a test replaces. Every
// empty member means the window's or the system's own.
struct ServiceControlParts {
    // A question that closes itself as No after DelayMs (0: never); true for Yes. Empty: MU_AskConfirm.
    std::function<bool(const QString& title, const QString& text, int delayMs)> ask{};
    // Empty: MU_ShowError / MU_ShowWarning.
    std::function<void(const QString& title, const QString& text)> showError{};
    std::function<void(const QString& title, const QString& text, const QStringList& arguments)> showWarning{};
    // The window's signalling link: left, and built again.
    std::function<bool(CT_TReasonsToDisconnect reason)> disconnectFromGateway{};
    std::function<void()> reconnectSignalling{};
    // The busy bar shown (true) or hidden.
    std::function<void(bool shown)> busyBar{};
    std::function<void()> bringToFront{};
    // GF_RestartProgram without -CUIA: a new process with "-REBOOT", this one ends.
    std::function<void()> restartProgram{};
    // AppTerminate: the program ends without questions.
    std::function<void()> terminate{};
    // GF_ClosePipe.
    std::function<void()> closePipeBridge{};
    // WF_IsElevated.
    std::function<bool()> isElevated{};
    // Null: IElevationBroker::create().
    IElevationBroker* broker = nullptr;
};

class ZandrexServiceControl : public QObject {
    Q_OBJECT
public:
    static constexpr int kQuestionDelayMs = 10000;
    static constexpr std::chrono::milliseconds kRemovalAnswerLimit{15000};

    // ServiceSwitch: scGPToggleSwitch_StartService (may be null: then there is none to set).
    ZandrexServiceControl(QObject* Parent, QAbstractButton* ServiceSwitch, ServiceControlParts Parts = {});

    // Installs the service when it is not installed, else removes it; queued to the main thread
    // from any other.
    void ManageZandrexService();
    // Installs and starts the service; Caller names who asked (empty: the user, whose switch is
    // put back off when the work is abandoned).
    void InstallaAvviaServizio(bool Interactive, const QString& Caller);
    // Stops and removes the service, then restarts the program.
    void StoppaDisinstallaServizio(bool Interactive);
    // True when already elevated; otherwise, with the user's consent, starts the elevated copy
    // that installs the service (the password on its standard input) and ends this one.
    bool RestartElevatedForService();
    // 0 not installed, 1 installed and stopped, 2 running; the switch set to match.
    int CheckServiceState();

    ServicePipeClient& pipe() { return FPipe; }

private:
    bool Ask(const QString& title, const QString& text, int delayMs);
    void ShowError(const QString& title, const QString& text);
    void SetSwitch(bool on);
    bool EnsureHostPassword();
    void PlaceProgramInServiceFolder();
    void RemoveForReinstall();
    void WriteInstallerFiles();
    void InstallAndStart();
    void ServiceDidNotStart();

    QAbstractButton* FSwitch;
    ServiceControlParts FParts;
    ServicePipeClient FPipe;
};

// Ends (SIGKILL) every process but SkipProcessId that runs the executable file at Path itself: a
// second installation of the program (another path) is left alone. Any thread.
void EndProcessesOfExecutable(const QString& Path, uint32_t SkipProcessId);
