#pragma once
// The relay (coturn) as a child of the server: started with a configuration file of the server's
// data folder (readable by the server's account alone, since it holds the secret the time-limited
// credentials are made with), started again after it ends, with a pause that grows while it keeps
// failing, and ended with the server, however the server ends (it dies with its parent).
// Confined to the thread that made it.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>

struct CoturnSettings {
    QString program = QStringLiteral("/usr/bin/turnserver");
    QString folder{};              // where its configuration and logs go
    QHostAddress listenAddress{};  // where it takes relay requests (UDP and TCP)
    quint16 port = 3478;
    QByteArray secret{};
    QString realm = QStringLiteral("zandrex");
};

class CoturnSupervisor : public QObject {
    Q_OBJECT
public:
    explicit CoturnSupervisor(CoturnSettings settings, QObject* parent = nullptr);
    ~CoturnSupervisor() override;

    // Writes the configuration and starts the relay; false with `error` set when either fails.
    bool start(QString& error);
    // The running relay's process id; 0 while none runs.
    uint32_t processId() const { return FProcessId; }

private:
    bool launch(QString& error);
    void watch();
    void stop();

    CoturnSettings FSettings;
    uint32_t FProcessId = 0;
    QTimer FWatch;
    std::chrono::milliseconds FRestartPause{500};
    std::chrono::steady_clock::time_point FStartedAt{};
};
