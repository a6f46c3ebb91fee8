#include "server/login_frames.h"

#include "foundation/global_vars.h"
#include "foundation/program_version.h"
#include "foundation/system_information.h"
#include "server/signalling_frame_writers.h"

#include <QRegularExpression>

namespace {

using nlohmann::ordered_json;

std::string Text(const QString& text) { return text.toStdString(); }
std::string Flag(bool value) { return value ? "1" : "0"; }
std::string Number(int64_t value) { return std::to_string(value); }

ordered_json Credentials(const char* msg, const LoginFrameFacts& facts) {
    return {{"msg", msg},
            {"control", Text(LoginControlValue(facts.accessPassword))},
            {"id_remote", Text(facts.idRemote)},
            {"password_remote", Text(facts.accessPassword)}};
}

bool IsSha256Digest(const QString& text) {
    static const QRegularExpression kDigest(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    return kDigest.match(text).hasMatch();
}

}  // namespace

QString CrateJoinMessageStr(const LoginFrameFacts& facts) {
    ordered_json frame = Credentials("login", facts);
    frame["username"] = Text(facts.userName);
    frame["country"] = Text(facts.country);
    frame["language"] = Text(facts.language.left(32));
    frame["ipaddress_lan"] = Text(facts.ipAddressLan);
    frame["os_version_number"] = Text(facts.osVersionNumber);
    frame["os_version_full"] = Text(facts.osVersionFull);
    frame["computer_name"] = Text(facts.computerName);
    frame["computer_descr"] = Text(facts.computerDescr);
    frame["organization_name"] = Text(facts.organizationName);
    frame["version_remote"] = Text(facts.versionRemote);
    frame["service"] = Flag(facts.service);
    frame["screen_width"] = Number(facts.screenWidth);
    frame["screen_height"] = Number(facts.screenHeight);
    frame["operator_user"] = Text(facts.account.user);
    frame["operator_pwd"] = Text(facts.account.password);
    frame["device"] = "PC";
    frame["device_guid"] = Text(facts.deviceGuid);
    frame["remote_guid"] = Text(facts.remoteGuid);
    frame["pc_ram"] = Number(facts.pcRam);
    frame["pc_cpu"] = Text(facts.pcCpu);
    frame["version"] = "x64";
    frame["num_monitor"] = Number(facts.numMonitor);
    frame["allowonlyviewing"] = Flag(facts.allowOnlyViewing);
    frame["notallowaddaddressbook"] = Flag(facts.notAllowAddAddressBook);
    frame["active_monitor"] = Number(facts.activeMonitor);
    frame["token"] = Text(facts.account.token);
    if (!facts.macAddresses.isEmpty())
        frame["mac_address"] = Text(facts.macAddresses.join(QLatin1Char('|')));
    frame["beta_channel"] = Flag(facts.betaChannel);
    frame["is_rebranded"] = Flag(facts.isRebranded);
    return PlainFrameText(frame);
}

QString UpdateDisplaySettingsFrame(const LoginFrameFacts& facts) {
    ordered_json frame = Credentials("updatedisplaysettings", facts);
    frame["remote_guid"] = Text(facts.remoteGuid);
    frame["screen_width"] = Number(facts.screenWidth);
    frame["screen_height"] = Number(facts.screenHeight);
    frame["num_monitor"] = Number(facts.numMonitor);
    frame["active_monitor"] = Number(facts.activeMonitor);
    return PlainFrameText(frame);
}

QString UpdateLogin1Frame(const LoginFrameFacts& facts) {
    ordered_json frame = Credentials("updatelogin1", facts);
    frame["remote_guid"] = Text(facts.remoteGuid);
    frame["organization_name"] = Text(facts.organizationName);
    frame["computer_descr"] = Text(facts.computerDescr);
    frame["operator_user"] = Text(facts.account.user);
    frame["operator_pwd"] = Text(facts.account.password);
    frame["token_user"] = Text(facts.account.token);
    frame["allowonlyviewing"] = Flag(facts.allowOnlyViewing);
    frame["notallowaddaddressbook"] = Flag(facts.notAllowAddAddressBook);
    return AsciiFrameText(frame);
}

QString AddToBookFrame(const AddToBookRequest& request) {
    ordered_json frame = {{"msg", "addtobook"},
                          {"id_remote", Text(request.idRemote)},
                          {"id_target", Text(request.idTarget)},
                          {"password_target", Text(request.passwordTarget)},
                          {"hashed_password", Flag(IsSha256Digest(request.passwordTarget))}};
    if (!request.idGroup.isEmpty())
        frame["id_group"] = Text(request.idGroup);
    return AsciiFrameText(frame);
}

QString AutoAddToBookFrame(const AddToBookRequest& request) {
    return AsciiFrameText({{"msg", "autoaddtobook"},
                           {"ma_username", Text(request.idRemote)},
                           {"id_target", Text(request.idTarget)},
                           {"password_target", Text(request.passwordTarget)},
                           {"hashed_password", Flag(IsSha256Digest(request.passwordTarget))}});
}

QString RemFromBookFrame(const QString& idRemote, const QString& remoteGuid, const QString& idLicense) {
    return AsciiFrameText({{"msg", "remfrombook"},
                           {"id_remote", Text(idRemote)},
                           {"id_computer", Text(remoteGuid)},
                           {"id_license", Text(idLicense)}});
}

LoginFrameFacts CurrentLoginFacts(const QString& userName, const OperatorAccount& account) {
    const CT_ComputerInfo computer = GV_ComputerInfo;
    const CT_ProgramVersionInfo version = OwnProgramVersion();
    LoginFrameFacts facts;
    facts.idRemote = GV_IDRemote;
    facts.accessPassword = GV_HostPassword;
    facts.userName = userName.isEmpty() ? GV_SessionUserName.get() : userName;
    facts.country = GV_Country;
    facts.language = GV_WindowsLanguage;
    facts.ipAddressLan = computer.IpLan;
    facts.osVersionNumber = computer.OS_Version;
    facts.osVersionFull = computer.OS_VersionFull;
    facts.computerName = GV_ComputerName;
    facts.computerDescr = GV_ComputerDescr;
    facts.organizationName = GV_CompanyNameOrganization;
    facts.versionRemote = QStringLiteral("%1.%2.%3.%4").arg(version.Major).arg(version.Minor).arg(version.Release).arg(version.Build);
    facts.service = GV_StartedAsService.load();
    facts.screenWidth = GV_ScreenWidth.load();
    facts.screenHeight = GV_ScreenHeight.load();
    facts.account = account;
    facts.deviceGuid = GV_Device_GUID;
    facts.remoteGuid = GV_GuidRemote;
    facts.pcRam = computer.Ram;
    facts.pcCpu = computer.CpuName;
    facts.numMonitor = GV_num_monitor.load();
    facts.allowOnlyViewing = GV_AllowOnlyViewing.load();
    facts.notAllowAddAddressBook = GV_NotAllowAddAddressBook.load();
    facts.activeMonitor = GV_ActiveMonitor.load();
    facts.macAddresses = GetLocalMacAddresses();
    facts.betaChannel = GV_BetaChannel.load();
    facts.isRebranded = GV_bIsRebranded.load();
    return facts;
}
