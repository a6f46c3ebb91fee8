#pragma once
// Server hooks that record the foundation's calls in order and answer what the test set. The web-
// API worker they make is scripted too: it finishes after a number of polls (or on the first
// poll after a queued call of the thread's event loop flips it), reports the test's version, and
// may throw from a chosen step. Installed for the lifetime of the object.

#include "foundation/server_hooks.h"
#include "tests/support/hook_call_journal.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <stdexcept>

struct ScriptedVersionAnswer {
    CT_ProgramVersionInfo Info;
    QString Number;
    QString Priority;
    QString Link;
};

class RecordingServerHooks final : public IServerHooks {
public:
    RecordingServerHooks() { ServerHooks::install(this); }
    ~RecordingServerHooks() override { ServerHooks::install(nullptr); }

    std::unique_ptr<IRestThread> CreateRestThread(CT_TThreadOperation Operation) override {
        Journal.record(QStringLiteral("CreateRestThread(%1)").arg(int(Operation)));
        return std::make_unique<Worker>(*this);
    }
    void SetHostPassword(const QString& Password, bool MachineBound) override {
        Journal.record(QStringLiteral("SetHostPassword(%1,%2)").arg(Password, HookFlag(MachineBound)));
        StoredPassword = Password;
    }
    QString GetHostPassword(bool Flag) override {
        Journal.record(QStringLiteral("GetHostPassword(%1)").arg(HookFlag(Flag)));
        return StoredPassword;
    }
    QString GetServerAddressFromTableCode(const QString& Role) override {
        Journal.record(QStringLiteral("GetServerAddressFromTableCode(%1)").arg(Role));
        return QStringLiteral("server-for-") + Role.toLower();
    }

    HookCallJournal Journal;
    QString StoredPassword;
    ScriptedVersionAnswer Answer;
    // The worker reports finished once its event-loop timer fired (the wait let it run).
    bool FinishFromEventLoop = true;
    // Name of the worker step that throws ("Start", "_version_info"), empty for none.
    QString ThrowingStep;

private:
    class Worker final : public IRestThread {
    public:
        explicit Worker(RecordingServerHooks& owner) : FOwner(owner) {}
        ~Worker() override { FOwner.Journal.record(QStringLiteral("Destroy")); }
        void Start() override {
            step("Start");
            if (FOwner.FinishFromEventLoop)
                QTimer::singleShot(0, &FTimerContext, [this] { FFinished = true; });
            else
                FFinished = true;
        }
        bool bTerminated() const override {
            FOwner.Journal.record(QStringLiteral("bTerminated"));
            return FFinished;
        }
        CT_ProgramVersionInfo _version_info() const override {
            step("_version_info");
            return FOwner.Answer.Info;
        }
        QString _version_number() const override { return text("_version_number", &ScriptedVersionAnswer::Number); }
        QString _priority() const override { return text("_priority", &ScriptedVersionAnswer::Priority); }
        QString _link() const override { return text("_link", &ScriptedVersionAnswer::Link); }

    private:
        QString text(const char* name, QString ScriptedVersionAnswer::*field) const {
            step(name);
            return FOwner.Answer.*field;
        }
        void step(const char* name) const {
            FOwner.Journal.record(QLatin1String(name));
            if (FOwner.ThrowingStep == QLatin1String(name))
                throw std::runtime_error("worker failed in " + std::string(name));
        }
        RecordingServerHooks& FOwner;
        QObject FTimerContext;  // a timer still pending when the worker goes dies with it
        bool FFinished = false;
    };
};
