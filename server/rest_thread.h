#pragma once
// TRestThread: one web-API operation away from the window's thread. A caller makes a worker for
// one operation, sets its inputs, starts it, waits (WaitWithoutBlockingApp keeps the window's
// events running), reads the results and frees it. A worker is never started twice.
//
// Threads: the setters before Start, the getters once Is_terminated is true, both on the
// caller's thread. Between the two only the worker's own thread touches the fields; it makes its
// request object (and with it its network access manager) on that thread and frees it there.
// `_bTerminated` is written last, after every result, so the caller may poll it without a lock.

#include "foundation/custom_types.h"
#include "foundation/guarded_value.h"
#include "foundation/server_hooks.h"
#include "platform/task_group.h"
#include "server/address_book_records.h"
#include "server/rest_functions.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>

class QEventLoop;

// The program-wide marketing messages, replaced by each successful fetch. Each list is published
// whole and never changed afterwards: a reader (the display pass, the window) keeps the list it
// took, however often the fetch replaces it meanwhile. Never null.
using MarketingMessagesSnapshot = std::shared_ptr<const std::vector<TMarketingMessages>>;
extern GuardedValue<MarketingMessagesSnapshot> GV_MarketingMessages;

class TRestThread final : public IRestThread {
public:
    explicit TRestThread(CT_TThreadOperation Operation);
    // Waits for a started operation to end.
    ~TRestThread() override;
    TRestThread(const TRestThread&) = delete;
    TRestThread& operator=(const TRestThread&) = delete;

    // Runs the operation on a thread of its own; a second call does nothing.
    void Start() override;
    bool Is_terminated() const { return _bTerminated.load(std::memory_order_acquire); }
    // Returns once the operation has ended, running the calling thread's events meanwhile: a
    // local event loop that the worker's end leaves. At once when the operation never started.
    void WaitWithoutBlockingApp();
    CT_TThreadOperation Operation() const { return _operation; }

    // completion and errors
    bool get_result() const { return _bResult; }
    QString getErrID() const { return _errID; }
    QString getErrDescr() const { return _errDes; }
    QString get_msg_err() const { return _msg_err; }
    int GetstatusCode() const { return _statusCode; }
    QString getWarning() const { return _warning; }
    void setWarning(const QString& v) { _warning = v; }

    // base address
    QString Rest_gateway_ip() const { return _rest_gateway_ip; }
    void set_rest_gateway_ip(const QString& v) { _rest_gateway_ip = v; }

    // operator account; the password is stored encrypted with the machine key
    void set_usernameM(const QString& v) { _usernameM = v; }
    void set_passwordM(const QString& v) { _passwordM = v; }
    QString getTempCurrentMA() const { return _tempCurrentMA; }
    void setTempCurrentMA(const QString& v) { _tempCurrentMA = v; }
    CT_TOperatorInfo get_OperatorInfo() const { return _OperatorInfo; }
    void set_OperatorInfo(const CT_TOperatorInfo& v) { _OperatorInfo = v; }
    CT_TTokenRestApiInfo GetTokenRestApiInfo() const { return _TokenRestApiInfo; }
    void SetTokenRestApiInfo(const CT_TTokenRestApiInfo& v) { _TokenRestApiInfo = v; }

    // login results and the second factor
    QString GetToken() const { return _token; }
    QString Require2FA() const { return _require_mfa; }
    void SetRequester(const QString& v) { _requester = v; }
    void SetGrantType(const QString& v) { _grant_type = v; }
    QString CookieNameRT() const { return _cookieNameRT; }
    void CookieNameRT(const QString& v) { _cookieNameRT = v; }
    QString CookieValueRT() const { return _cookieValueRT; }
    void CookieValueRT(const QString& v) { _cookieValueRT = v; }
    QString RedirectUrlRT() const { return _redirectUrlRT; }
    void RedirectUrlRT(const QString& v) { _redirectUrlRT = v; }
    QString Otp() const { return _otp; }
    void Otp(const QString& v) { _otp = v; }
    QString OtpToken() const { return _otp_token; }
    void OtpToken(const QString& v) { _otp_token = v; }
    QString ConnstrbarcodeMFA() const { return _connstrbarcodeMFA; }
    QString AuthcodeMFA() const { return _authcodeMFA; }
    void AuthcodeMFA(const QString& v) { _authcodeMFA = v; }
    QString Crc() const { return _crc; }
    void Crc(const QString& v) { _crc = v; }

    // own computer, and the computer a connection or who-is answer describes
    QString GetIdRemote() const { return _id_remote; }
    void SetIdRemote(const QString& v) { _id_remote = v; }
    QString GetPasswordRemote() const { return _password_remote; }
    void SetPasswordRemote(const QString& v) { _password_remote = v; }
    QString getRemoteGuid() const { return _remote_guid; }
    void setRemoteGuid(const QString& v) { _remote_guid = v; }
    QString getDevice() const { return FComputer._device; }
    void setDevice(const QString& v) { FComputer._device = v; }
    QString GetDeviceGuid() const { return _device_guid; }
    void SetDeviceGuid(const QString& v) { _device_guid = v; }
    QString GetMasterAccountId() const { return _master_account_id; }
    void SetMasterAccountId(const QString& v) { _master_account_id = v; }
    QString getIsOnBook() const { return _is_onbook; }
    void setIsOnBook(const QString& v) { _is_onbook = v; }
    QString GetUsername() const { return FComputer._username; }
    void SetUsername(const QString& v) { FComputer._username = v; }
    QString GetCountry() const { return FComputer._country; }
    void SetCountry(const QString& v) { FComputer._country = v; }
    QString GetLanguage() const { return FComputer._language; }
    void SetLanguage(const QString& v) { FComputer._language = v; }
    QString GetIpaddressLan() const { return FComputer._ipaddress_lan; }
    void SetIpaddressLan(const QString& v) { FComputer._ipaddress_lan = v; }
    QString GetIpaddressPublic() const { return FComputer._ipaddress_public; }
    void SetIpaddressPublic(const QString& v) { FComputer._ipaddress_public = v; }
    QString GetOsVersionNumber() const { return FComputer._os_version_number; }
    void SetOsVersionNumber(const QString& v) { FComputer._os_version_number = v; }
    QString GetOsVersionFull() const { return FComputer._os_version_full; }
    void SetOsVersionFull(const QString& v) { FComputer._os_version_full = v; }
    QString GetComputerName() const { return FComputer._computer_name; }
    void SetComputerName(const QString& v) { FComputer._computer_name = v; }
    QString GetComputerDescr() const { return FComputer._computer_descr; }
    void SetComputerDescr(const QString& v) { FComputer._computer_descr = v; }
    QString GetOrganizationName() const { return FComputer._organization_name; }
    void SetOrganizationName(const QString& v) { FComputer._organization_name = v; }
    QString GetVersionRemote() const { return _version_remote; }
    void SetVersionRemote(const QString& v) { _version_remote = v; }
    QString GetService() const { return _service; }
    void SetService(const QString& v) { _service = v; }
    QString GetScreenWidth() const { return FComputer._screen_width; }
    void SetScreenWidth(const QString& v) { FComputer._screen_width = v; }
    QString GetScreenHeight() const { return FComputer._screen_height; }
    void SetScreenHeight(const QString& v) { FComputer._screen_height = v; }
    QString GetPCCpu() const { return FComputer._pc_cpu; }
    int64_t GetPCRam() const { return FComputer._pc_ram; }
    bool GetServiceInstalled() const { return FComputer._service_installed; }
    int32_t GetNumMonitor() const { return FComputer._num_monitor; }
    int32_t GetActiveMonitor() const { return FComputer._active_monitor; }
    QString GetNotAllowAddAddressbook() const { return FComputer._notallowaddaddressbook; }
    QString GetAllowOnlyViewing() const { return FComputer._allowonlyviewing; }
    QString MacAddresses() const { return FComputer._mac_addresses; }
    QString GetHostGuid() const { return FComputer._host_guid; }
    QString GetGatewayId() const { return _gateway_id; }
    void SetGatewayId(const QString& v) { _gateway_id = v; }
    QString getIdSession() const { return FComputer._id_sesson; }
    void setIdSession(const QString& v) { FComputer._id_sesson = v; }
    QString getEffectioveTime() const { return _effective_time; }
    void setEffectioveTime(const QString& v) { _effective_time = v; }

    // target of a connection
    void SetIdTargetRemote(const QString& v) { _id_target_remote = v; }
    void SetPwdTargetRemote(const QString& v) { _pwd_target_remote = v; }
    void setHashedPassword(const QString& v) { _hashed_password = v; }
    QString GetHostDevice() const { return _host_Device; }
    QString RemotePcID() const { return _remote_computer_id; }
    QString RemotePcGuId() const { return _remote_computer_guid; }

    // relay servers
    QString GetHostWSIP() const { return FCoturn._host_ws_ip; }
    QString GetHostWSPort() const { return FCoturn._host_ws_port; }
    QString GetStunIp() const { return FCoturn._stun_ip; }
    QString GetStunPort() const { return FCoturn._stun_port; }
    QString GetStunPwd() const { return FCoturn._stun_pwd; }
    QString GetStunUser() const { return FCoturn._stun_user; }
    QString GetTurnIp() const { return FCoturn._turn_ip; }
    QString GetTurnPort() const { return FCoturn._turn_port; }
    QString GetTurnPwd() const { return FCoturn._turn_pwd; }
    QString GetTurnUser() const { return FCoturn._turn_user; }
    QMap<QString, CT_IceServer> getCoturnList() const { return _CoturnList; }

    // latest version
    QString GetVersionNumber() const { return FVersion.number; }
    QString GetLink() const { return FVersion.link; }
    QString GetPriority() const { return FVersion.priority; }
    CT_ProgramVersionInfo GetVersionInfo() const { return FVersion.info; }

    // address book and lists
    const TGroupDetailList& get_Groups() const { return _Groups; }
    const TGroup2_0List& get_Groups2_0() const { return _GroupsLite; }
    const TComputer2_0List& get_Computers2_0() const { return _Computers; }
    void SetIdGroup(const QString& v) { _id_group = v; }
    void SetFilter(const QString& v) { _filter = v; }
    void SetSearchonline(int v) { _online = v; }
    void SetSearchifnotindefgroup(int v) { _ifnotindefgroup = v; }
    QString JsonResultTXT() const { return _jsonResultTXT; }
    void SetListHostConnected(const QString& v) { _listIdHostInHistoryIN = v; }
    QStringList GetListHostConnected() const { return _listIdHostInHistoryOUT; }
    void SetList(const QString& jsonArray) { _list = jsonArray; }

    // notes, client accounts, marketing
    void SetIdSessionForNote(const QString& v) { _IdSessionForNote = v; }
    void SetNote(const QString& v) { _note = v; }
    void set_client_username(const QString& v) { _client_username = v; }
    void set_client_password(const QString& v) { _client_password = v; }
    void RemoteVersion(const QString& v) { _remote_version = v; }
    void ReceviverType(int v) { _receiver_type = v; }

    // connection statistics
    QString GetIdRemoteHost() const { return FStats.IdRemoteHost; }
    void SetIdRemoteHost(const QString& v) { FStats.IdRemoteHost = v; }
    QString GetGuidRemoteHost() const { return FStats.GuidRemoteHost; }
    void SetGuidRemoteHost(const QString& v) { FStats.GuidRemoteHost = v; }
    QString GetCandidateTypeHost() const { return FStats.CandidateTypeHost; }
    void SetCandidateTypeHost(const QString& v) { FStats.CandidateTypeHost = v; }
    QString GetCandidateProtocolHost() const { return FStats.CandidateProtocolHost; }
    void SetCandidateProtocolHost(const QString& v) { FStats.CandidateProtocolHost = v; }
    QString GetCandidateIpHost() const { return FStats.CandidateIpHost; }
    void SetCandidateIpHost(const QString& v) { FStats.CandidateIpHost = v; }
    QString GetIpWanHost() const { return FStats.IpWanHost; }
    void SetIpWanHost(const QString& v) { FStats.IpWanHost = v; }
    QString GetIdRemoteControl() const { return FStats.IdRemoteControl; }
    void SetIdRemoteControl(const QString& v) { FStats.IdRemoteControl = v; }
    QString GetGuidRemoteControl() const { return FStats.GuidRemoteControl; }
    void SetGuidRemoteControl(const QString& v) { FStats.GuidRemoteControl = v; }
    QString GetCandidateTypeControl() const { return FStats.CandidateTypeControl; }
    void SetCandidateTypeControl(const QString& v) { FStats.CandidateTypeControl = v; }
    QString GetCandidateProtocolControl() const { return FStats.CandidateProtocolControl; }
    void SetCandidateProtocolControl(const QString& v) { FStats.CandidateProtocolControl = v; }
    QString GetCandidateIpControl() const { return FStats.CandidateIpControl; }
    void SetCandidateIpControl(const QString& v) { FStats.CandidateIpControl = v; }
    QString GetIpWanControl() const { return FStats.IpWanControl; }
    void SetIpWanControl(const QString& v) { FStats.IpWanControl = v; }
    QString GetIdUser() const { return FStats.IdUser; }
    void SetIdUser(const QString& v) { FStats.IdUser = v; }
    QString GetIdStats() const { return _id_stats; }
    void SetIdStats(const QString& v) { _id_stats = v; }

    // IRestThread, as the foundation's update check reads it
    bool bTerminated() const override { return Is_terminated(); }
    CT_ProgramVersionInfo _version_info() const override { return GetVersionInfo(); }
    QString _version_number() const override { return GetVersionNumber(); }
    QString _priority() const override { return GetPriority(); }
    QString _link() const override { return GetLink(); }

private:
    // How an operation picks the request object's base address.
    enum class Base {
        None,        // sends nothing
        Api,         // the gateway address or the API base
        ApiChecked,  // the same; nothing is sent when it is empty
        Account,     // the account base
        Token,       // the operation runs the token check, which sets the account base
    };
    // Where an exception of the operation is reported.
    enum class OnException { Nothing, ExceptInErrors, ExInErrors, MessageInMsgErr, MessageInRequest };
    struct OperationRow {
        Base base;
        OnException onException;
        bool (TRestThread::*run)(TRestFunctions2_0& rest);
    };
    static const OperationRow& Row(CT_TThreadOperation operation);

    void Execute();
    bool RunOperation(TRestFunctions2_0& rest);
    void ReportException(TRestFunctions2_0& rest, OnException where, const QString& message);
    void NotifyWaiter();

    // The token check and the account it logs in with.
    bool ControlSessionTokenTH(TRestFunctions2_0& rest);
    bool LoginWithAccount(TRestFunctions2_0& rest, const QString& username, const QString& password);
    void KeepLogin(TRestFunctions2_0& rest);
    // The account's name and stored password: the worker's own, the temporary one, or CurrentMA.
    std::pair<QString, QString> OperatorAccount() const;

    // Copies the request's outcome into the worker's fields.
    void CopyFailureFields(const TRestFunctions2_0& rest);
    bool StatusTextOnFailure(const TRestFunctions2_0& rest, bool succeeded);

    // One function per operation that sends something; see Row().
    bool opGetID(TRestFunctions2_0& rest);
    bool opControlconnecthost(TRestFunctions2_0& rest);
    bool opSetNoteForSession(TRestFunctions2_0& rest);
    bool opWhereIsHost(TRestFunctions2_0& rest);
    bool opGetCoturn(TRestFunctions2_0& rest);
    bool opGetLastVersion(TRestFunctions2_0& rest);
    bool opWhois(TRestFunctions2_0& rest);
    bool opControllUserRights(TRestFunctions2_0& rest);
    bool opIsClientAccountExist(TRestFunctions2_0& rest);
    bool opGetGroupsDetail(TRestFunctions2_0& rest);
    bool opGetGroups(TRestFunctions2_0& rest);
    bool opGetComputersInGroup(TRestFunctions2_0& rest);
    bool opGetFilteredComputers(TRestFunctions2_0& rest);
    bool opControlDisconnectHost(TRestFunctions2_0& rest);
    bool opUpdateHost(TRestFunctions2_0& rest);
    bool opNothing(TRestFunctions2_0& rest);
    bool opGetMarketingMessageList(TRestFunctions2_0& rest);
    bool opRequestEnableMFA(TRestFunctions2_0& rest);
    bool opEnableMFA(TRestFunctions2_0& rest);
    bool opDisableMFA(TRestFunctions2_0& rest);
    bool opOtpTokenMFA(TRestFunctions2_0& rest);
    bool opTestLogin(TRestFunctions2_0& rest);
    bool opGetOTP(TRestFunctions2_0& rest);
    bool opGetUserOPT_Code(TRestFunctions2_0& rest);
    bool opGetHostInHistoryStatus(TRestFunctions2_0& rest);
    bool opReportLogError(TRestFunctions2_0& rest);
    bool opGetCoturnURLs(TRestFunctions2_0& rest);
    bool opGetGroups2(TRestFunctions2_0& rest);
    bool opSetStats(TRestFunctions2_0& rest);
    bool opEndStat(TRestFunctions2_0& rest);
    bool opOtpTokenMFALogin(TRestFunctions2_0& rest);

    const CT_TThreadOperation _operation;
    std::once_flag FStarted;
    std::atomic<bool> FLaunched{false};
    std::atomic<bool> _bTerminated{false};
    // The caller's waiting loop, told to quit when the operation ends; guarded by FWaiterLock.
    std::mutex FWaiterLock;
    QEventLoop* FWaiter = nullptr;

    bool _bResult = false;
    QString _errID, _errDes, _msg_err, _warning;
    int _statusCode = 0;
    QString _rest_gateway_ip;

    QString _usernameM, _passwordM, _tempCurrentMA;
    CT_TOperatorInfo _OperatorInfo;
    CT_TTokenRestApiInfo _TokenRestApiInfo;

    QString _token, _require_mfa, _requester, _grant_type, _cookieNameRT, _cookieValueRT, _redirectUrlRT, _otp,
        _otp_token, _connstrbarcodeMFA, _authcodeMFA, _crc;

    QString _id_remote, _password_remote, _remote_guid, _device_guid, _master_account_id, _is_onbook,
        _version_remote, _service, _gateway_id, _effective_time;
    // The own computer's description going out, and the one an answer brings back.
    TRestHostDescription FComputer;

    QString _id_target_remote, _pwd_target_remote, _hashed_password, _host_Device, _remote_computer_id,
        _remote_computer_guid;

    TRestCoturn FCoturn;
    QMap<QString, CT_IceServer> _CoturnList;

    // `_version_number`, `_link`, `_priority` and `_version_info` (those names are the accessors
    // of the foundation's view of the worker).
    struct {
        QString number, link, priority;
        CT_ProgramVersionInfo info;
    } FVersion;

    TGroupDetailList _Groups;
    TGroup2_0List _GroupsLite;
    TComputer2_0List _Computers;
    QString _id_group, _filter;
    int _online = 0, _ifnotindefgroup = 0;
    QString _jsonResultTXT, _listIdHostInHistoryIN;
    QStringList _listIdHostInHistoryOUT;
    QString _list = QStringLiteral("[]");

    QString _IdSessionForNote, _note, _client_username, _client_password, _remote_version;
    int _receiver_type = 0;

    TRestFunctions2_0::StatsParams FStats;
    QString _id_stats;

    TaskGroup FThread;  // last: the operation's thread ends before the fields it fills go
};
