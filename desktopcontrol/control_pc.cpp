#include "desktopcontrol/control_pc.h"

#include "foundation/date_time_utils.h"

namespace {

// The current local minute as yyyymmddhhnn.
QString CurrentMinuteStamp() { return DateTimeToCompact(NowDateTime()).left(12); }

}  // namespace

TControlPC::TControlPC(const TControlPCDescription& Description)
    : FIdRemote(Description.id),
      FConnectionTime(Clock::now()),
      FIp(Description.ip),
      FIpLan(Description.ip_lan),
      FComputer_name(Description.computer_name),
      FComputer_descr(Description.computer_descr),
      FOrganizzation(Description.organizzation),
      FVersion_remote(Description.versionRemote),
      FConnection_date(CurrentMinuteStamp()),
      FDevice(Description.Device),
      FFullVersionRemote(Description.FullVersionRemote) {}

int64_t TControlPC::GetConnectionTimeMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - FConnectionTime).count();
}

QString TControlPC::GetConnection_dateFormatted() const {
    return FConnection_date.isEmpty() ? QString() : FormatCompactDateTime(FConnection_date);
}

void TControlPC::SetAlive() {
    FAliveInt.store(1);
    FAttempt.store(0);
}

QString TControlPC::Text(const QString& Field) const {
    std::lock_guard lock(FTextLock);
    return Field;
}

void TControlPC::SetText(QString& Field, const QString& Value) {
    std::lock_guard lock(FTextLock);
    Field = Value;
}

QString TControlPC::GetIp() const { return Text(FIp); }
QString TControlPC::GetIpLan() const { return Text(FIpLan); }
QString TControlPC::GetComputer_name() const { return Text(FComputer_name); }
QString TControlPC::GetComputer_descr() const { return Text(FComputer_descr); }
QString TControlPC::GetOrganizzation() const { return Text(FOrganizzation); }
void TControlPC::SetIp(const QString& Value) { SetText(FIp, Value); }
void TControlPC::SetIpLan(const QString& Value) { SetText(FIpLan, Value); }
void TControlPC::SetComputer_name(const QString& Value) { SetText(FComputer_name, Value); }
void TControlPC::SetComputer_descr(const QString& Value) { SetText(FComputer_descr, Value); }
void TControlPC::SetOrganizzation(const QString& Value) { SetText(FOrganizzation, Value); }
