#include "ui/service/service_pipe_client.h"

#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

QString Compact(const QJsonObject& object) { return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)); }

}  // namespace

ServicePipeClient::ServicePipeClient()
    : FPipe({.lineEnd = QString(),
             .delivery = PipeDelivery::CallingThread,
             .events = {.dataIn = [this](const QString& text, bool eol) {
                 FLine += text;
                 if (!eol)
                     return;
                 const QString line = std::exchange(FLine, QString());
                 CPipeToServiceDataIn(line);
             }},
             .log = [](const QString& text) { GF_WriteLog(text, false); }}) {}

bool ServicePipeClient::Send(const QJsonObject& Command, const QString& Caller) {
    try {
        if (!FPipe.isConnected() && !FPipe.connect(QLatin1String(kPipeName), kConnectWait))
            throw std::runtime_error(FPipe.errorText().toStdString());
        FServiceDone = false;
        const PipeSendResult sent = FPipe.sendLine(Compact(Command));
        if (!sent.ok())
            throw std::runtime_error(sent.errorText.toStdString());
        return true;
    } catch (...) {
        GF_WriteLog(Caller + QStringLiteral(" Send line to service ex ") + CurrentExceptionText(), true);
    }
    return false;
}

void ServicePipeClient::SendCloseMessaggeToService(std::chrono::milliseconds Limit) {
    const QJsonObject command{{QStringLiteral("command"), QStringLiteral("CLOSEAREMOTE")},
                              {QStringLiteral("pid"), QString::number(GV_PID.load())}};
    GF_WriteLog(QStringLiteral("[TPrimaryForm.SendCloseMessaggeToService] Send cmd to close all remote to service "), false);
    if (!Send(command, QStringLiteral("[TPrimaryForm.SendCloseMessaggeToService]")))
        return;
    std::chrono::milliseconds waited{0};
    WaitForServiceDone(Limit, &waited);
    GF_WriteLog(QStringLiteral("[TPrimaryForm.SendCloseMessaggeToService] Service close all remote in %1ms ").arg(waited.count()), false);
}

bool ServicePipeClient::SendChangeModeToService(bool State) {
    const QJsonObject command{{QStringLiteral("command"), QStringLiteral("MUTLIUSER")},
                              {QStringLiteral("state"), State ? QStringLiteral("1") : QStringLiteral("0")}};
    GF_WriteLog(QStringLiteral("[TPrimaryForm.SendChangeModeToService] Send cmd  "), false);
    return Send(command, QStringLiteral("[TPrimaryForm.SendChangeModeToService]"));
}

bool ServicePipeClient::SendStartInSessionToService(uint32_t KillPid, uint32_t Session) {
    const QJsonObject command{{QStringLiteral("command"), QStringLiteral("STARTINSESSION")},
                              {QStringLiteral("killpid"), QString::number(KillPid)},
                              {QStringLiteral("session"), QString::number(Session)}};
    return Send(command, QStringLiteral("[closeOtherIstancesBeforeStart]"));
}

void ServicePipeClient::CPipeToServiceDataIn(const QString& Text) {
    if (Text.trimmed().isEmpty())
        return;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(Text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.CPipeToServiceDataIn] EX ") + error.errorString(), true);
        return;
    }
    if (document.isObject() && document.object().value(QLatin1String("command")).toString() == QLatin1String("ACTDONE"))
        FServiceDone = true;
}

bool ServicePipeClient::WaitForServiceDone(std::chrono::milliseconds Limit, std::chrono::milliseconds* Waited) {
    const IClock::TimePoint start = Clock::now();
    while (!FServiceDone && Clock::now() - start < Limit) {
        QCoreApplication::processEvents();
        Clock::sleepFor(kPollStep);
        FPipe.doEvents();
    }
    if (Waited)
        *Waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return FServiceDone;
}

bool SendStartInSessionThroughService(const QString& KillPid) {
    bool valid = false;
    const uint32_t killPid = KillPid.toUInt(&valid);
    ServicePipeClient client;
    return valid && client.SendStartInSessionToService(killPid, GV_SessionID.load());
}
