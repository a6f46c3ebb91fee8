#pragma once
// The program's client of the web API: one object per call or short series of calls, used on
// one worker thread (never the main thread). Each operation blocks until its answer or failure,
// catches everything of its own and reports through its result, `_errID`/`_errDes` and the
// fields it fills; the status of the last answer stays in `_statusCode`. rest_functions.cpp holds
// the operations on hosts, connections and services; rest_functions_account.cpp those on accounts
// and the second factor, rest_functions_address_book.cpp the address book.

#include "foundation/custom_types.h"
#include "server/account_answer_readers.h"
#include "server/address_book_records.h"
#include "server/web_api_exchange.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class WebApiAnswer;

// What ControlConnecthost, Whois and the host-registration operations tell of a computer.
struct TRestHostDescription {
    QString _computer_descr, _computer_name, _country, _ipaddress_lan, _ipaddress_public, _language,
        _organization_name, _os_version_full, _os_version_number, _username, _screen_width, _screen_height, _device,
        _id_sesson, _pc_cpu, _notallowaddaddressbook, _allowonlyviewing, _mac_addresses, _host_guid;
    bool _service_installed = false;
    int64_t _pc_ram = 0;
    int32_t _num_monitor = 0, _active_monitor = 0;
};

// The relay servers of the single form of the old operation.
struct TRestCoturn {
    QString _host_ws_ip, _host_ws_port, _stun_ip, _stun_port, _stun_pwd, _stun_user, _turn_ip, _turn_port, _turn_pwd,
        _turn_user;
};

class TRestFunctions2_0 {
public:
    TRestFunctions2_0();
    ~TRestFunctions2_0();

    // call and outcome
    QString GetHostURL() const { return _host_url; }
    void SetHostURL(const QString& url) { _host_url = url; }
    QString getErrID() const { return _errID; }
    void setErrID(const QString& value) { _errID = value; }
    QString getErrDescr() const { return _errDes; }
    void setErrDescr(const QString& value) { _errDes = value; }
    int GetstatusCode() const { return _statusCode; }
    QString getWarning() const { return _warning; }
    void ResetErrors();
    QString GetStatusDescription() const;
    // A shorter time-out than the 20 s every request has by default.
    void setTransferTimeout(std::chrono::milliseconds timeout) { FExchange.setTransferTimeout(timeout); }

    // bearer
    QString getToken() const { return _token; }
    void setToken(const QString& value) { _token = value; }
    QString AccessTokenRestApi() const { return _access_token_rest_api; }
    void setAccessTokenRestApi(const QString& value) { _access_token_rest_api = value; }
    int32_t ITokenRestApi() const { return _itoken_exiper_rest_api; }
    void ITokenRestApi(int32_t seconds) { _itoken_exiper_rest_api = seconds; }

    // account, as the logins fill it
    int32_t getTokenExpires() const { return _token_expires; }
    void setTokenExpires(int32_t value) { _token_expires = value; }
    QString getRole() const { return FAccount._role; }
    QString getIdUser() const { return FAccount._id_user; }
    void SetIdUser(const QString& value) { FAccount._id_user = value; }
    QString getIDMasterAccount() const { return FAccount._id_master_accout; }
    QString getMaUsername() const { return FAccount._ma_username; }
    void setMaUsername(const QString& value) { FAccount._ma_username = value; }
    QString getFirstname() const { return FAccount._firstname; }
    void setFirstname(const QString& value) { FAccount._firstname = value; }
    QString getLastname() const { return FAccount._lastname; }
    void setLastname(const QString& value) { FAccount._lastname = value; }
    QString getAccountUsername() const { return FAccount._account_username; }
    void setAccountUsername(const QString& value) { FAccount._account_username = value; }
    const TRestAccount& Account() const { return FAccount; }

    // second factor: what the operations that follow redirects keep, and what the caller hands
    // to the follow-up operation
    QString CookieNameRF() const { return _cookieNameRF; }
    void CookieNameRF(const QString& value) { _cookieNameRF = value; }
    QString CookieValueRF() const { return _cookieValueRF; }
    void CookieValueRF(const QString& value) { _cookieValueRF = value; }
    QString RedirectUrlRF() const { return _redirectUrlRF; }
    void RedirectUrlRF(const QString& value) { _redirectUrlRF = value; }
    QString ReguireMfa() const { return _require_mfa; }
    void ReguireMfa(const QString& value) { _require_mfa = value; }

    // results
    const TRestHostDescription& HostDescription() const { return FHost; }
    QString RemotePcID() const { return _remote_computer_id; }
    QString RemotePcGuId() const { return _remote_computer_guid; }
    QString GetHostDevice() const { return _host_Device; }
    QString getIsOnBook() const { return _is_onbook; }
    QString GetVersionRemote() const { return _version_remote; }
    QString getRemoteGuid() const { return _remote_guid; }
    QString GetVersionNumber() const { return _version_number; }
    QString GetPriority() const { return _priority; }
    QString GetLink() const { return _link; }
    const CT_ProgramVersionInfo& GetVersionInfo() const { return _version_info; }
    const TRestCoturn& Coturn() const { return FCoturn; }
    QString GetIdStats() const { return _id_stats; }
    const std::shared_ptr<std::vector<TMarketingMessages>>& MarketingMessageList() const { return _marketingMessageList; }
    const std::shared_ptr<std::vector<TClientsSameLan>>& ClientsSameLanList() const { return _clientsSameLan; }
    void SetList(const QString& jsonArray) { _list = jsonArray; }
    const TGroupLites& GroupLiteList() const { return _groupLiteList; }
    QString JsonResultTXT() const { return _jsonResultTXT; }

    // operations
    bool WhereIsHost(const QString& id_remote, const QString& password_remote, const QString& remote_guid,
                     const QString& hashed_password, const QString& otp_token);
    bool Whois(const QString& id_Control);
    struct ControlConnectParams {
        QString id_remote, password_remote, target_host_id, gateway_id, version_remote, country, language,
            ipaddress_lan, os_version_number, os_version_full, computer_name, computer_descr, organization_name,
            device, device_guid, remote_guid, master_account_id, username, id_user;
    };
    bool ControlConnecthost(const ControlConnectParams& p);
    bool ControlDisconnectHost(const QString& id_remote, const QString& remote_guid, const QString& target_host_id,
                               const QString& effective_time, const QString& session_id);
    bool setNoteForSession(const QString& idSession, const QString& note);
    struct StatsParams {
        QString IdRemoteHost, GuidRemoteHost, CandidateTypeHost, CandidateProtocolHost, CandidateIpHost, IpWanHost,
            IdRemoteControl, GuidRemoteControl, CandidateTypeControl, CandidateProtocolControl, CandidateIpControl,
            IpWanControl, IdUser;
    };
    bool SetStats(const StatsParams& p);
    bool EndStats(const QString& IdStats);
    // The relay servers by id; those read before a failure stay in it.
    QMap<QString, CT_IceServer> GetCoturnURLs();
    bool GetLastVersion();
    bool GetAllMarketingMessage(const QString& version_remote, int receiver_type);
    bool GetAllClientSameLan(const QString& address_public, const QString& target_pc_ipaddress_lan);
    QStringList HostInHistoryStatus(const QString& PipeSeparatedString);
    struct HostRegistration {
        QString username, country, ip_addresslan, os_version_number, os_version_full, computer_name, computer_descr,
            organizzation_name, language;
    };
    bool getID(const HostRegistration& p, QString& id);
    struct HostUpdate {
        QString password_remote, country, language, version_remote, os_version_number, os_version_full, computer_name,
            service, screen_width, screen_height, ipaddress_lan, computer_descr, organization_name, remote_guid,
            masteraccountid, device, device_guid, is_onbook, username;
    };
    bool UpdateHost(const HostUpdate& p, QString& id_remote);
    bool GetCoturn();
    bool ReportLogError();

    // accounts and the second factor
    bool TestLogin(const QString& username, const QString& password);
    bool RequestOtpTokenMFALogin(const QString& otp_code);
    bool GetOTP(const QString& username, const QString& password, const QString& requester,
                const QString& grant_type);
    QString RequestOtpTokenMFA(const QString& guid, const QString& id, const QString& otp_code);
    QString RequestEnableMFA(const QString& guid, const QString& id);
    bool sendEnableMFA(const QString& authcode);
    bool sendDisableMFA(const QString& id_pc, const QString& id_remote, const QString& crc);
    bool login(const QString& username, const QString& password);
    bool isClientAccountExist(const QString& username, const QString& password);

    // address book
    TGroup2_0List getOnlyGroups(int online, int notindefgroup);
    TComputer2_0List getComputerByGroupID(const QString& id_group, int online);
    TListCostResult getComputerByFilterString(const QString& filter, int online, int notindefgroup);
    bool getOnlyGroups2();
    bool getOnlyGroups();
    TGroupDetailList getGroupsDetail();

private:
    // The request as sent, `_statusCode` updated from its answer.
    WebApiReply transfer(const QByteArray& verb, const QUrl& url, const QByteArray& body);
    // The request's outcome: the answer, or a failure already reported ("EXCEPT", a log line
    // forced unless `quietly`).
    std::optional<WebApiReply> send(const char* operation, const QByteArray& verb, const QString& url,
                                    const QByteArray& body = {}, bool quietly = false);
    void fail(const char* operation, const QString& id, const QString& message, bool forced);
    // `read` over the answer's root object; an answer that does not read fails the operation
    // with "EXCEPT" and a log line (forced unless `quietly`).
    bool readAnswer(const char* operation, const WebApiReply& reply,
                    const std::function<bool(const WebApiAnswer&)>& read, bool quietly = false);
    // The common shape: send, then read; false when either fails.
    bool exchange(const char* operation, const QByteArray& verb, const QString& url, const QByteArray& body,
                  const std::function<bool(const WebApiAnswer&)>& read);
    // A request whose redirects the client follows itself: each location goes into
    // `_redirectUrlRF` and is asked for with a GET; the cookies of the answers are kept in the
    // second-factor fields, the last one set remaining. Failures are left to the caller.
    WebApiReply transferFollowingRedirects(const QByteArray& verb, const QString& url, const QByteArray& body);
    enum class SecondFactorTransfer { Plain, SendingCookie, FollowingRedirects };
    // The shape of the second-factor operations: a POST to the account path whose answer `read`
    // takes; a failure is "EXCEPT" and a forced " EX: " line.
    bool exchangeSecondFactor(const char* operation, const QString& path, const QByteArray& body,
                              SecondFactorTransfer how, const std::function<bool(const WebApiAnswer&)>& read);
    void keepLogin(const TRestLogin& login);
    // GET of the bare group list with the account token; `take` reads the answer's text. A
    // failure is "EXCEPT" and a forced "[TRestFunctions2_0.<operation>()] EX:" line.
    bool bareGroups(const char* operation, const std::function<void(const QByteArray&)>& take);
    QString apiUrl(const QString& path) const { return _host_url + path; }
    QString accountPathUrl(const QString& path) const;
    // GV_RestApiURL with the configured API port and the account path, for the two operations that
    // do not use `_host_url`.
    static QString ownServerUrl(const QString& path);
    bool readControlConnect(const WebApiAnswer& answer);

    WebApiExchange FExchange;
    QString _host_url, _errID, _errDes, _warning, _token, _access_token_rest_api;
    int _statusCode = 0;
    TRestHostDescription FHost;
    QString _remote_computer_id, _remote_computer_guid, _host_Device, _is_onbook, _version_remote, _remote_guid;
    QString _version_number, _priority, _link;
    CT_ProgramVersionInfo _version_info;
    TRestCoturn FCoturn;
    QString _id_stats;
    std::shared_ptr<std::vector<TMarketingMessages>> _marketingMessageList;
    std::shared_ptr<std::vector<TClientsSameLan>> _clientsSameLan;
    QString _list = QStringLiteral("[]");

    int32_t _itoken_exiper_rest_api = 0;
    int32_t _token_expires = 0;
    TRestAccount FAccount;
    QString _cookieNameRF, _cookieValueRF, _redirectUrlRF, _require_mfa;
    TGroupLites _groupLiteList;
    QString _jsonResultTXT;
};
