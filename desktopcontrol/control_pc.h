#pragma once
// One controller connected to this host, as the registry and everyone else holds it: shared
// (the registry, a snapshot or an event handler each hold one reference; the object goes with the
// last). Several threads set its flags (the cursor feed, the liveness watch, the text dispatcher,
// the closing operations), so flags and counters are atomics; the descriptive texts have a lock
// of their own. Every operation may be called from any thread.

#include "foundation/custom_types.h"
#include "platform/clock.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// How the host's window shows the controller.
enum class TControlStatusOnInterface : uint8_t { SCConnected, SCDisplayed, SCDisconnected };

// Why a controller's session ended, as this host saw it (for the program log's session line).
enum class TControlEndReason : uint8_t {
    Unknown,
    EndedOnThisComputer,  // this host's user or program closed it
    ControllerLeft,       // the controller ended it, or its connection went away
    NoAnswer,             // the controller stopped answering this host's probes
    ConnectionFailed,     // a send to the controller failed
};

class IControlPC {
public:
    virtual ~IControlPC() = default;

    virtual QString GetIdRemote() const = 0;  // the registry key
    virtual bool GetAlive() const = 0;
    virtual int32_t GetAttempt() const = 0;  // unanswered probes
    // Whether the last cursor message sent to this controller said "GUI".
    virtual bool GetIsGUIActive() const = 0;
    virtual bool GetDisconnected() const = 0;  // the controller is to be removed
    // Milliseconds since the object was made, on the program's replaceable clock.
    virtual int64_t GetConnectionTimeMs() const = 0;
    virtual QString GetIp() const = 0;
    virtual QString GetIpLan() const = 0;
    virtual QString GetComputer_name() const = 0;
    virtual QString GetComputer_descr() const = 0;
    virtual QString GetOrganizzation() const = 0;
    virtual QString GetVersion_remote() const = 0;
    // Local time of creation as yyyymmddhhnn; fixed for the controller's life.
    virtual QString GetConnection_date() const = 0;
    // The same minute as DD/MM/YYYY HH:NN; empty when the stamp is empty.
    virtual QString GetConnection_dateFormatted() const = 0;
    virtual QString GetDevice() const = 0;  // "PC" for a computer
    virtual int32_t GetFullVersionRemote() const = 0;
    virtual TControlStatusOnInterface GetStatus_on_interface() const = 0;
    virtual int32_t GetAttemptToContact() const = 0;  // probes since the last contact
    virtual TDateTime GetLastContactDateTime() const = 0;  // 0 until set
    virtual void SetIsGUIActive(bool Value) = 0;
    virtual void SetDisconnected(bool Value) = 0;
    // The first reason given holds: the cause, not the clean-up that follows it.
    virtual TControlEndReason GetEndReason() const = 0;
    virtual void SetEndReason(TControlEndReason Reason) = 0;
    virtual void SetStatus_on_interface(TControlStatusOnInterface Value) = 0;
    virtual void SetIp(const QString& Value) = 0;
    virtual void SetIpLan(const QString& Value) = 0;
    virtual void SetComputer_name(const QString& Value) = 0;
    virtual void SetComputer_descr(const QString& Value) = 0;
    virtual void SetOrganizzation(const QString& Value) = 0;
    virtual void SetAttemptToContact(int32_t Value) = 0;
    virtual void SetLastContactDateTime(TDateTime Value) = 0;
    virtual void ResetAttempt() = 0;
    virtual void IncAttempt() = 0;
    // Alive again: the flag set, then the unanswered probes forgotten.
    virtual void SetAlive() = 0;
    virtual void SetNotAlive() = 0;
};

using IControlPCPtr = std::shared_ptr<IControlPC>;

// What a controller told about itself when it was admitted.
struct TControlPCDescription {
    QString id;
    QString ip;
    QString ip_lan;
    QString computer_name;
    QString computer_descr;
    QString organizzation;
    QString versionRemote;
    QString Device;
    int32_t FullVersionRemote = 0;
};

class TControlPC final : public IControlPC {
public:
    // Alive, no attempts, not GUI, not disconnected, shown as connected; the connection date is
    // the current local minute and the stopwatch starts now.
    explicit TControlPC(const TControlPCDescription& Description);
    static IControlPCPtr Create(const TControlPCDescription& Description) {
        return std::make_shared<TControlPC>(Description);
    }

    QString GetIdRemote() const override { return FIdRemote; }
    bool GetAlive() const override { return FAliveInt.load() != 0; }
    int32_t GetAttempt() const override { return FAttempt.load(); }
    bool GetIsGUIActive() const override { return FIsGUIActive.load() != 0; }
    bool GetDisconnected() const override { return FDisconnected.load() != 0; }
    int64_t GetConnectionTimeMs() const override;
    QString GetIp() const override;
    QString GetIpLan() const override;
    QString GetComputer_name() const override;
    QString GetComputer_descr() const override;
    QString GetOrganizzation() const override;
    QString GetVersion_remote() const override { return FVersion_remote; }
    QString GetConnection_date() const override { return FConnection_date; }
    QString GetConnection_dateFormatted() const override;
    QString GetDevice() const override { return FDevice; }
    int32_t GetFullVersionRemote() const override { return FFullVersionRemote; }
    TControlStatusOnInterface GetStatus_on_interface() const override { return FStatus_on_interface.load(); }
    int32_t GetAttemptToContact() const override { return FAttemptToContact.load(); }
    TDateTime GetLastContactDateTime() const override { return FLastContactDateTime.load(); }
    void SetIsGUIActive(bool Value) override { FIsGUIActive.store(Value ? 1 : 0); }
    void SetDisconnected(bool Value) override { FDisconnected.store(Value ? 1 : 0); }
    TControlEndReason GetEndReason() const override { return FEndReason.load(); }
    void SetEndReason(TControlEndReason Reason) override {
        TControlEndReason unknown = TControlEndReason::Unknown;
        FEndReason.compare_exchange_strong(unknown, Reason);
    }
    void SetStatus_on_interface(TControlStatusOnInterface Value) override { FStatus_on_interface.store(Value); }
    void SetIp(const QString& Value) override;
    void SetIpLan(const QString& Value) override;
    void SetComputer_name(const QString& Value) override;
    void SetComputer_descr(const QString& Value) override;
    void SetOrganizzation(const QString& Value) override;
    void SetAttemptToContact(int32_t Value) override { FAttemptToContact.store(Value); }
    void SetLastContactDateTime(TDateTime Value) override { FLastContactDateTime.store(Value); }
    void ResetAttempt() override { FAttempt.store(0); }
    void IncAttempt() override { FAttempt.fetch_add(1); }
    void SetAlive() override;
    void SetNotAlive() override { FAliveInt.store(0); }

private:
    QString Text(const QString& Field) const;
    void SetText(QString& Field, const QString& Value);

    const QString FIdRemote;
    std::atomic<int32_t> FAliveInt{1};
    std::atomic<int32_t> FAttempt{0};
    std::atomic<int32_t> FIsGUIActive{0};
    std::atomic<int32_t> FDisconnected{0};
    std::atomic<TControlEndReason> FEndReason{TControlEndReason::Unknown};
    const IClock::TimePoint FConnectionTime;
    mutable std::mutex FTextLock;  // guards the five texts the main window may refresh below
    QString FIp;
    QString FIpLan;
    QString FComputer_name;
    QString FComputer_descr;
    QString FOrganizzation;
    const QString FVersion_remote;
    const QString FConnection_date;
    const QString FDevice;
    const int32_t FFullVersionRemote;
    std::atomic<TControlStatusOnInterface> FStatus_on_interface{TControlStatusOnInterface::SCConnected};
    std::atomic<int32_t> FAttemptToContact{0};
    std::atomic<TDateTime> FLastContactDateTime{0};
};
