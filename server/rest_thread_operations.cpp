// What each operation of the web-API worker sends and which of the worker's fields it fills.
// The base address is already chosen (Row in rest_thread.cpp); the operations marked Token
// there run the token check first.

#include "server/rest_thread.h"

#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/string_encryption.h"

namespace {

const QString kAccountNotSet = QStringLiteral("ACMNOTSET");

}  // namespace

bool TRestThread::opNothing(TRestFunctions2_0&) { return false; }

bool TRestThread::opGetID(TRestFunctions2_0& rest) {
    QString id = _id_remote;
    const bool ok = rest.getID({.username = FComputer._username,
                                .country = FComputer._country,
                                .ip_addresslan = FComputer._ipaddress_lan,
                                .os_version_number = FComputer._os_version_number,
                                .os_version_full = FComputer._os_version_full,
                                .computer_name = FComputer._computer_name,
                                .computer_descr = FComputer._computer_descr,
                                .organizzation_name = FComputer._organization_name,
                                .language = FComputer._language},
                               id);
    if (!ok) {
        CopyFailureFields(rest);
        return false;
    }
    _id_remote = id;
    return true;
}

bool TRestThread::opControlconnecthost(TRestFunctions2_0& rest) {
    const bool ok = rest.ControlConnecthost({.id_remote = _id_remote,
                                             .password_remote = _password_remote,
                                             .target_host_id = _id_target_remote,
                                             .gateway_id = _gateway_id,
                                             .version_remote = _version_remote,
                                             .country = FComputer._country,
                                             .language = FComputer._language,
                                             .ipaddress_lan = FComputer._ipaddress_lan,
                                             .os_version_number = FComputer._os_version_number,
                                             .os_version_full = FComputer._os_version_full,
                                             .computer_name = FComputer._computer_name,
                                             .computer_descr = FComputer._computer_descr,
                                             .organization_name = FComputer._organization_name,
                                             .device = FComputer._device,
                                             .device_guid = _device_guid,
                                             .remote_guid = _remote_guid,
                                             .master_account_id = _master_account_id,
                                             .username = FComputer._username,
                                             .id_user = _OperatorInfo.sOperatorID});
    if (ok) {
        FComputer = rest.HostDescription();
        _version_remote = rest.GetVersionRemote();
        return true;
    }
    // A host nobody could describe: one monitor, everything allowed.
    FComputer = TRestHostDescription{};
    FComputer._num_monitor = 1;
    FComputer._active_monitor = 1;
    FComputer._allowonlyviewing = QStringLiteral("0");
    FComputer._notallowaddaddressbook = QStringLiteral("0");
    _version_remote.clear();
    CopyFailureFields(rest);
    return false;
}

bool TRestThread::opSetNoteForSession(TRestFunctions2_0& rest) {
    if (!ControlSessionTokenTH(rest)) {
        GF_WriteLog(QStringLiteral("[TRestThread.SetNoteForSession] ControlSessionTokenTH fails "), true);
        CopyFailureFields(rest);
        return false;
    }
    const bool ok = rest.setNoteForSession(_IdSessionForNote, _note);
    if (!ok)
        CopyFailureFields(rest);
    return ok;
}

bool TRestThread::opWhereIsHost(TRestFunctions2_0& rest) {
    const bool ok = rest.WhereIsHost(_id_target_remote, _pwd_target_remote, _remote_guid, _hashed_password, _otp_token);
    // The server's code ("MFA_REQUIRED", "HNOTF", ...) also comes with a found host.
    _errID = rest.getErrID();
    if (!ok) {
        _errDes = rest.getErrDescr();
        return false;
    }
    _warning = rest.getWarning();
    _is_onbook = rest.getIsOnBook();
    _host_Device = rest.GetHostDevice();
    _remote_computer_id = rest.RemotePcID();
    _remote_computer_guid = rest.RemotePcGuId();
    _version_remote = rest.GetVersionRemote();
    return true;
}

bool TRestThread::opGetCoturn(TRestFunctions2_0& rest) {
    if (!rest.GetCoturn()) {
        CopyFailureFields(rest);
        return false;
    }
    FCoturn = rest.Coturn();
    return true;
}

bool TRestThread::opGetLastVersion(TRestFunctions2_0& rest) {
    if (!rest.GetLastVersion()) {
        CopyFailureFields(rest);
        return false;
    }
    FVersion = {rest.GetVersionNumber(), rest.GetLink(), rest.GetPriority(), rest.GetVersionInfo()};
    return true;
}

bool TRestThread::opWhois(TRestFunctions2_0& rest) {
    if (!rest.Whois(_id_remote)) {
        CopyFailureFields(rest);
        return false;
    }
    const TRestHostDescription& found = rest.HostDescription();
    for (QString TRestHostDescription::*field :
         {&TRestHostDescription::_computer_descr, &TRestHostDescription::_computer_name,
          &TRestHostDescription::_country, &TRestHostDescription::_ipaddress_lan,
          &TRestHostDescription::_ipaddress_public, &TRestHostDescription::_language,
          &TRestHostDescription::_organization_name, &TRestHostDescription::_os_version_full,
          &TRestHostDescription::_username, &TRestHostDescription::_screen_width,
          &TRestHostDescription::_screen_height, &TRestHostDescription::_device})
        FComputer.*field = found.*field;
    return true;
}

bool TRestThread::opControllUserRights(TRestFunctions2_0& rest) {
    if (!ControlSessionTokenTH(rest)) {
        CopyFailureFields(rest);
        return false;
    }
    _OperatorInfo.bOperatorIsAdmin = _OperatorInfo.sOperatorRole.contains(QStringLiteral("ADMIN"), Qt::CaseInsensitive);
    return true;
}

bool TRestThread::opIsClientAccountExist(TRestFunctions2_0& rest) {
    return StatusTextOnFailure(rest, rest.isClientAccountExist(_client_username, _client_password));
}

bool TRestThread::opGetGroupsDetail(TRestFunctions2_0& rest) {
    if (!ControlSessionTokenTH(rest)) {
        CopyFailureFields(rest);
        return false;
    }
    // The group details go with the operator's token rather than the address book's.
    rest.setToken(_OperatorInfo.sToken);
    _Groups = rest.getGroupsDetail();
    _statusCode = rest.GetstatusCode();
    return _Groups.has_value();
}

bool TRestThread::opGetGroups(TRestFunctions2_0& rest) {
    if (!ControlSessionTokenTH(rest)) {
        GF_WriteLog(QStringLiteral("[[TRestThread.getOnlyGroups] ControlSessionToken FAILS"), true);
        CopyFailureFields(rest);
        return false;
    }
    _GroupsLite = rest.getOnlyGroups(_online, _ifnotindefgroup);
    _statusCode = rest.GetstatusCode();
    if (!_GroupsLite)
        GF_WriteLog(QStringLiteral("[TRestThread.getOnlyGroups] ControlSessionToken status: ") +
                        QString::number(_statusCode),
                    true);
    return _GroupsLite.has_value();
}

bool TRestThread::opGetComputersInGroup(TRestFunctions2_0& rest) {
    if (!ControlSessionTokenTH(rest)) {
        CopyFailureFields(rest);
        return false;
    }
    _Computers = rest.getComputerByGroupID(_id_group, _online);
    _statusCode = rest.GetstatusCode();
    return _Computers.has_value();
}

bool TRestThread::opGetFilteredComputers(TRestFunctions2_0& rest) {
    if (!ControlSessionTokenTH(rest)) {
        CopyFailureFields(rest);
        return false;
    }
    TListCostResult found = rest.getComputerByFilterString(_filter, _online, _ifnotindefgroup);
    _Computers = std::move(found.ComputerList);
    _GroupsLite = std::move(found.GroupList);
    _statusCode = rest.GetstatusCode();
    return _Computers.has_value() && _GroupsLite.has_value();
}

bool TRestThread::opControlDisconnectHost(TRestFunctions2_0& rest) {
    return rest.ControlDisconnectHost(_id_remote, _remote_guid, _id_target_remote, _effective_time,
                                      FComputer._id_sesson);
}

bool TRestThread::opUpdateHost(TRestFunctions2_0& rest) {
    QString id = _id_remote;
    const bool ok = rest.UpdateHost({.password_remote = _password_remote,
                                     .country = FComputer._country,
                                     .language = FComputer._language,
                                     .version_remote = _version_remote,
                                     .os_version_number = FComputer._os_version_number,
                                     .os_version_full = FComputer._os_version_full,
                                     .computer_name = FComputer._computer_name,
                                     .service = _service,
                                     .screen_width = FComputer._screen_width,
                                     .screen_height = FComputer._screen_height,
                                     .ipaddress_lan = FComputer._ipaddress_lan,
                                     .computer_descr = FComputer._computer_descr,
                                     .organization_name = FComputer._organization_name,
                                     .remote_guid = _remote_guid,
                                     .masteraccountid = _master_account_id,
                                     .device = FComputer._device,
                                     .device_guid = _device_guid,
                                     .is_onbook = _is_onbook,
                                     .username = FComputer._username},
                                    id);
    if (!ok) {
        CopyFailureFields(rest);
        return false;
    }
    _id_remote = id;
    _remote_guid = rest.getRemoteGuid();
    return true;
}

bool TRestThread::opGetMarketingMessageList(TRestFunctions2_0& rest) {
    const bool ok = rest.GetAllMarketingMessage(_remote_version, _receiver_type);
    if (ok) {
        // "Nothing found" brings no list: the previous messages go all the same.
        const auto& list = rest.MarketingMessageList();
        GV_MarketingMessages = std::make_shared<const std::vector<TMarketingMessages>>(
            list ? *list : std::vector<TMarketingMessages>{});
    }
    return StatusTextOnFailure(rest, ok);
}

bool TRestThread::opRequestEnableMFA(TRestFunctions2_0& rest) {
    _connstrbarcodeMFA = rest.RequestEnableMFA(_device_guid, _id_remote);
    _cookieNameRT = rest.CookieNameRF();
    _cookieValueRT = rest.CookieValueRF();
    return StatusTextOnFailure(rest, !_connstrbarcodeMFA.isEmpty());
}

bool TRestThread::opEnableMFA(TRestFunctions2_0& rest) {
    rest.CookieNameRF(_cookieNameRT);
    rest.CookieValueRF(_cookieValueRT);
    return StatusTextOnFailure(rest, rest.sendEnableMFA(_authcodeMFA));
}

bool TRestThread::opDisableMFA(TRestFunctions2_0& rest) {
    return StatusTextOnFailure(rest, rest.sendDisableMFA(_device_guid, _id_remote, _crc));
}

bool TRestThread::opOtpTokenMFA(TRestFunctions2_0& rest) {
    _otp_token = rest.RequestOtpTokenMFA(_device_guid, _id_remote, _otp);
    return StatusTextOnFailure(rest, !_otp_token.isEmpty());
}

bool TRestThread::opTestLogin(TRestFunctions2_0& rest) {
    if (_usernameM.isEmpty() || _passwordM.isEmpty()) {
        rest.setErrID(kAccountNotSet);
        CopyFailureFields(rest);
        return false;
    }
    const bool ok = rest.TestLogin(_usernameM, DecryptWithMachineKey(_passwordM));
    _statusCode = rest.GetstatusCode();
    if (ok) {
        KeepLogin(rest);
        return true;
    }
    CopyFailureFields(rest);
    if (_errID == QLatin1String("Require2FA")) {
        _cookieNameRT = rest.CookieNameRF();
        _cookieValueRT = rest.CookieValueRF();
        _redirectUrlRT = rest.RedirectUrlRF();
    }
    return false;
}

bool TRestThread::opGetOTP(TRestFunctions2_0& rest) {
    _token.clear();
    _require_mfa.clear();
    if (_usernameM.isEmpty() || _passwordM.isEmpty() || _requester.isEmpty() || _grant_type.isEmpty()) {
        rest.setErrID(kAccountNotSet);
        CopyFailureFields(rest);
        return false;
    }
    if (!rest.GetOTP(_usernameM, DecryptWithMachineKey(_passwordM), _requester, _grant_type)) {
        CopyFailureFields(rest);
        return false;
    }
    if (rest.ReguireMfa() == QLatin1String("Require2FA")) {
        _require_mfa = rest.ReguireMfa();
        _cookieNameRT = rest.CookieNameRF();
        _cookieValueRT = rest.CookieValueRF();
        _redirectUrlRT = rest.RedirectUrlRF();
    } else if (!rest.getToken().isEmpty()) {
        _token = rest.getToken();
    }
    return true;
}

bool TRestThread::opGetUserOPT_Code(TRestFunctions2_0& rest) {
    rest.RedirectUrlRF(_redirectUrlRT);
    rest.CookieNameRF(_cookieNameRT);
    rest.CookieValueRF(_cookieValueRT);
    _token.clear();
    return false;
}

bool TRestThread::opGetHostInHistoryStatus(TRestFunctions2_0& rest) {
    const CT_TOperatorInfo signedIn = GV_OperatorInfo.get();
    if (signedIn.sOperatorRole.isEmpty())
        return false;
    rest.setToken(signedIn.sToken);
    _listIdHostInHistoryOUT = rest.HostInHistoryStatus(_listIdHostInHistoryIN);
    return !_listIdHostInHistoryOUT.isEmpty();
}

bool TRestThread::opReportLogError(TRestFunctions2_0& rest) {
    _token.clear();
    rest.SetList(_list);
    if (rest.ReportLogError())
        return true;
    CopyFailureFields(rest);
    _statusCode = rest.GetstatusCode();
    return false;
}

bool TRestThread::opGetCoturnURLs(TRestFunctions2_0& rest) {
    _CoturnList = rest.GetCoturnURLs();
    // The servers read before a failure are kept, but the failure is not a success.
    return rest.getErrID().isEmpty();
}

bool TRestThread::opGetGroups2(TRestFunctions2_0& rest) {
    const bool ok = ControlSessionTokenTH(rest) && rest.getOnlyGroups2();
    _jsonResultTXT = rest.JsonResultTXT();
    _statusCode = rest.GetstatusCode();
    if (!ok)
        CopyFailureFields(rest);
    return ok;
}

bool TRestThread::opSetStats(TRestFunctions2_0& rest) {
    const bool ok = rest.SetStats(FStats);
    _id_stats = ok ? rest.GetIdStats() : QString();
    return ok;
}

bool TRestThread::opEndStat(TRestFunctions2_0& rest) { return rest.EndStats(_id_stats); }

bool TRestThread::opOtpTokenMFALogin(TRestFunctions2_0& rest) {
    rest.CookieNameRF(_cookieNameRT);
    rest.CookieValueRF(_cookieValueRT);
    const bool ok = rest.RequestOtpTokenMFALogin(_otp);
    // The accepted code logs the operator in as a plain login would: without the operator record
    // an account with a second factor would stay logged out after giving its code.
    if (ok)
        KeepLogin(rest);
    return StatusTextOnFailure(rest, ok);
}
