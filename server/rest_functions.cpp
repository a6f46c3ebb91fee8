#include "server/rest_functions.h"

#include "foundation/date_time_utils.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/string_utils.h"
#include "foundation/xor_hex_scrambler.h"
#include "server/network_functions.h"
#include "server/web_api_answer.h"
#include "server/web_api_body.h"

namespace {

const QString kExcept = QStringLiteral("EXCEPT");

QString Tag(const char* operation) { return QStringLiteral("[TRestFunctions2_0.%1]").arg(QLatin1String(operation)); }

QString Message(const std::exception& error) { return QString::fromUtf8(error.what()); }

// The version record; a member that is missing clears it whole.
CT_ProgramVersionInfo readVersionInfo(const WebApiAnswer& answer) {
    try {
        CT_ProgramVersionInfo info;
        const auto number = [&](const char* key) { return int32_t(WebApiAnswer::integerOr(answer.text(key), 0)); };
        info.Major = number("major");
        info.Minor = number("minor");
        info.Release = number("release");
        info.Build = number("build");
        info.Priority = number("priority");
        info.Link = answer.text("link");
        info.IsBeta = answer.text("is_beta") == QStringLiteral("1");
        info.Date = ISODateToDateTime(answer.text("date_of_release"));
        return info;
    } catch (const WebApiAnswerError&) {
        return {};
    }
}

// A promotion; its integer members are strict.
TMarketingMessages readMarketingMessage(const WebApiAnswer& element) {
    TMarketingMessages message;
    message.dt_end_utc = SeparatedToDateTime(element.text("dt_end_utc"), true);
    message.dt_start_utc = SeparatedToDateTime(element.text("dt_start_utc"), true);
    const QString enabled = element.text("enabled");
    message.enabled = enabled == QStringLiteral("true") || WebApiAnswer::integerOr(enabled, 0) != 0;
    element.readTexts({{"event_code", &message.event_code}, {"id", &message.id}, {"scheduling", &message.scheduling},
                       {"url", &message.url}, {"version_remote_end", &message.version_remote_end},
                       {"version_remote_start", &message.version_remote_start}});
    message.message_type = int32_t(element.integer("message_type"));
    message.priority = int32_t(element.integer("priority"));
    message.receiver_type = int32_t(element.integer("receiver_type"));
    message.occurrences = int32_t(element.integer("occurrences"));
    return message;
}

}  // namespace

TRestFunctions2_0::TRestFunctions2_0() = default;
TRestFunctions2_0::~TRestFunctions2_0() = default;

void TRestFunctions2_0::ResetErrors() {
    _errID.clear();
    _errDes.clear();
}

QString TRestFunctions2_0::GetStatusDescription() const {
    switch (_statusCode) {
    case 400: return QStringLiteral("Wrong request or connection error. Please contact support.");
    case 401: return QStringLiteral("Token expired or not enough permissions");
    case 403: return QStringLiteral("You Do not have sufficient privilege to perform this operation");
    case 404: return QStringLiteral("Not found");
    case 500: return QStringLiteral("Generic error");
    case 502: return QStringLiteral("Failed to connect to the server");
    default: return QString();
    }
}

QString TRestFunctions2_0::accountPathUrl(const QString& path) const {
    return _host_url + GV_RestAPIAuthPath.get() + path;
}

// The two operations that do not use `_host_url` reach the API server itself; its configured port
// is kept, so that a server on another port than 443 is reached too.
QString TRestFunctions2_0::ownServerUrl(const QString& path) {
    const QString port = QString::number(GV_RestApiPort.load());
    return GV_RestApiURL.get() + QLatin1Char(':') + port + GV_RestAPIAuthPath.get() + path;
}

void TRestFunctions2_0::fail(const char* operation, const QString& id, const QString& message, bool forced) {
    _errID = id;
    _errDes = message;
    GF_WriteLog(Tag(operation) + QStringLiteral(" EX ") + message, forced);
}

WebApiReply TRestFunctions2_0::transfer(const QByteArray& verb, const QUrl& url, const QByteArray& body) {
    WebApiReply reply = FExchange.send(verb, url, body);
    // A failure without any answer keeps the previous status, and with it its description.
    if (reply.status != 0)
        _statusCode = reply.status;
    return reply;
}

std::optional<WebApiReply> TRestFunctions2_0::send(const char* operation, const QByteArray& verb, const QString& url,
                                                   const QByteArray& body, bool quietly) {
    WebApiReply reply = transfer(verb, QUrl(url), body);
    if (reply.succeeded())
        return reply;
    fail(operation, kExcept, reply.error, !quietly);
    return std::nullopt;
}

bool TRestFunctions2_0::readAnswer(const char* operation, const WebApiReply& reply,
                                   const std::function<bool(const WebApiAnswer&)>& read, bool quietly) {
    try {
        return read(WebApiAnswer::parse(reply.body));
    } catch (const std::exception& error) {
        fail(operation, kExcept, Message(error), !quietly);
        return false;
    }
}

bool TRestFunctions2_0::exchange(const char* operation, const QByteArray& verb, const QString& url,
                                 const QByteArray& body, const std::function<bool(const WebApiAnswer&)>& read) {
    const auto reply = send(operation, verb, url, body);
    return reply && readAnswer(operation, *reply, read);
}

bool TRestFunctions2_0::WhereIsHost(const QString& id_remote, const QString& password_remote,
                                    const QString& remote_guid, const QString& hashed_password,
                                    const QString& otp_token) {
    _remote_computer_guid.clear();
    _remote_computer_id.clear();
    ResetErrors();
    const QByteArray body = WebApiBody({{"id_remote", id_remote}, {"password_remote", password_remote},
                                        {"id_computer", remote_guid}, {"hashed_password", hashed_password},
                                        {"token", otp_token}});
    const QString url = apiUrl(QStringLiteral("/api/computers/whereisthehost"));
    if (const auto reply = send("WhereIsHost", "POST", url, body, true))
        readAnswer("WhereIsHost", *reply, [this](const WebApiAnswer& answer) {
            answer.readPresentTexts({{"id", &_remote_computer_guid}, {"id_remote", &_remote_computer_id},
                                     {"device", &_host_Device}, {"is_onbook", &_is_onbook},
                                     {"version_remote", &_version_remote}, {"err", &_errID}, {"warning", &_warning}});
            return true;
        }, true);
    // Exact: an identifier written with blanks does not match the answer's digits.
    return _remote_computer_id == id_remote;
}

bool TRestFunctions2_0::Whois(const QString& id_Control) {
    ResetErrors();
    return exchange("Whois", "POST", apiUrl(QStringLiteral("/api/whois")),
                    WebApiBody({{"id_remote", RemoveBlanks(id_Control)}}), [this](const WebApiAnswer& answer) {
                        if (answer.empty()) {
                            _errID = QStringLiteral("NOTFOUND");
                            _errDes = QStringLiteral(" Id Remote not found");
                            return false;
                        }
                        answer.readTexts({{"computer_descr", &FHost._computer_descr},
                                          {"computer_name", &FHost._computer_name}, {"country", &FHost._country},
                                          {"ipaddress_lan", &FHost._ipaddress_lan},
                                          {"ipaddress_public", &FHost._ipaddress_public},
                                          {"language", &FHost._language}, {"username", &FHost._username},
                                          {"screen_height", &FHost._screen_height},
                                          {"screen_width", &FHost._screen_width}, {"device", &FHost._device}});
                        // The organisation travels only with some servers.
                        answer.readPresentTexts({{"organization_name", &FHost._organization_name}});
                        return true;
                    });
}

bool TRestFunctions2_0::readControlConnect(const WebApiAnswer& answer) {
    const auto preferred = [&](const char* settingKey, const char* plainKey, QString& target) {
        if (!answer.isAbsentOrNull(settingKey))
            target = answer.text(settingKey);
        if (target.isEmpty())
            target = answer.text(plainKey);
    };
    preferred("pcsett_description", "computer_descr", FHost._computer_descr);
    preferred("pcsett_name", "computer_name", FHost._computer_name);
    preferred("pcsett_orgname", "organization_name", FHost._organization_name);
    answer.readTexts({{"country", &FHost._country}, {"ipaddress_lan", &FHost._ipaddress_lan},
                      {"ipaddress_public", &FHost._ipaddress_public}, {"language", &FHost._language},
                      {"os_version_full", &FHost._os_version_full}, {"username", &FHost._username},
                      {"version_remote", &_version_remote}, {"screen_height", &FHost._screen_height},
                      {"screen_width", &FHost._screen_width}});
    const QString service = answer.text("service");
    FHost._device = answer.text("device");
    FHost._id_sesson = answer.text("idsession");
    FHost._os_version_number = answer.text("os_version_number");
    FHost._pc_cpu = answer.text("cpu");
    const QString ram = answer.text("ram");
    const QString monitors = answer.text("num_monitor");
    FHost._notallowaddaddressbook = answer.text("notallowaddaddressbook");
    FHost._allowonlyviewing = answer.text("allowonlyviewing");
    const QString activeMonitor = answer.text("active_monitor");
    FHost._host_guid = answer.textOr("id_host", QString());
    if (!answer.isAbsentOrNull("mac_address"))
        FHost._mac_addresses = answer.text("mac_address");
    FHost._service_installed = service == QStringLiteral("1");
    FHost._num_monitor = int32_t(WebApiAnswer::integerOr(monitors, 1));
    FHost._pc_ram = WebApiAnswer::integerOr(ram, 0);
    FHost._active_monitor = int32_t(WebApiAnswer::integerOr(activeMonitor, 0));
    if (!_version_remote.isEmpty())
        return true;
    GF_WriteLog(QStringLiteral("[TRestFunctions2_0.ControlConnecthost] false"), false);
    return false;
}

bool TRestFunctions2_0::ControlConnecthost(const ControlConnectParams& p) {
    ResetErrors();
    const QByteArray body = WebApiBody(
        {{"id_remote", p.id_remote}, {"password_remote", p.password_remote}, {"gateway_id", p.gateway_id},
         {"target_host_id", p.target_host_id}, {"version_remote", p.version_remote}, {"country", p.country},
         {"language", p.language}, {"ipaddress_lan", p.ipaddress_lan}, {"os_version_number", p.os_version_number},
         {"os_version_full", p.os_version_full}, {"computer_name", p.computer_name},
         {"computer_descr", p.computer_descr}, {"organization_name", p.organization_name}, {"device", p.device},
         {"device_guid", p.device_guid}, {"remote_guid", p.remote_guid}, {"master_account_id", p.master_account_id},
         {"username", p.username}, {"id_user", p.id_user}});
    const QString url = apiUrl(QStringLiteral("/api/computers/controlconnecthost"));
    const auto reply = send("ControlConnecthost", "POST", url, body);
    if (!reply) {
        // The body is logged with its passwords masked: this line is written even without debug logging.
        GF_WriteLog(Tag("ControlConnecthost") + QStringLiteral(" EX:") + _errDes + QStringLiteral(" sJson: ") +
                        MaskedBodyForLog(body),
                    true);
        return false;
    }
    try {
        const WebApiAnswer answer = WebApiAnswer::parse(reply->body);
        return answer.empty() || readControlConnect(answer);
    } catch (const std::exception& error) {
        _errID = QStringLiteral("INT_EXCEPT");
        _errDes = Message(error);
        GF_WriteLog(Tag("ControlConnecthost") + QStringLiteral(" PARSE RESULT EX:") + _errDes + QLatin1Char(' ') +
                        QString::fromUtf8(reply->body),
                    true);
        return false;
    }
}

bool TRestFunctions2_0::ControlDisconnectHost(const QString& id_remote, const QString& remote_guid,
                                              const QString& target_host_id, const QString& effective_time,
                                              const QString& session_id) {
    ResetErrors();
    const auto reply = send("ControlDisconnectHost", "POST", apiUrl(QStringLiteral("/api/controldisconnecthost")),
                            WebApiBody({{"id_remote", id_remote}, {"guid_remote", remote_guid},
                                        {"target_host_id", target_host_id}, {"effective_time", effective_time},
                                        {"session_id", session_id}}));
    if (!reply)
        return false;
    bool hasMembers = false;
    try {
        hasMembers = !WebApiAnswer::parse(reply->body).empty();
    } catch (const std::exception& error) {
        GF_WriteLog(Tag("ControlDisconnectHost") + QStringLiteral(" Post  EX:") + Message(error), true);
    }
    if (!hasMembers)
        GF_WriteLog(Tag("ControlDisconnectHost") + QStringLiteral(" false"), false);
    return hasMembers;
}

bool TRestFunctions2_0::setNoteForSession(const QString& idSession, const QString& note) {
    ResetErrors();
    FExchange.setBearer(_access_token_rest_api);
    const auto reply = send("setNoteForSession", "POST", apiUrl(QStringLiteral("/api/notes")),
                            WebApiBody({{"id_session", idSession}, {"note", note},
                                        {"hide_customer", QStringLiteral("0")}}),
                            true);
    if (!reply)
        return false;
    GF_WriteLog(Tag("setNoteForSession") + QStringLiteral(" - StatusLine: ") + QString::number(reply->status), false);
    return readAnswer("setNoteForSession", *reply, [](const WebApiAnswer& answer) { return !answer.empty(); }, true);
}

bool TRestFunctions2_0::SetStats(const StatsParams& p) {
    ResetErrors();
    const QString url = accountPathUrl(QStringLiteral("/api/connectionstats"));
    const QByteArray body = WebApiBody(
        {{"id_remote_host", p.IdRemoteHost}, {"guid_remote_host", p.GuidRemoteHost},
         {"candidate_type_host", p.CandidateTypeHost}, {"candidate_protocol_host", p.CandidateProtocolHost},
         {"candidate_ip_host", p.CandidateIpHost}, {"ip_wan_host", p.IpWanHost},
         {"id_remote_control", p.IdRemoteControl}, {"guid_remote_control", p.GuidRemoteControl},
         {"candidate_type_control", p.CandidateTypeControl}, {"candidate_ip_control", p.CandidateIpControl},
         {"candidate_protocol_control", p.CandidateProtocolControl}, {"ip_wan_control", p.IpWanControl},
         {"id_user", p.IdUser}});
    const auto reply = send("SetStats", "POST", url, body);
    if (!reply) {
        GF_WriteLog(Tag("SetStats") + QLatin1Char(' ') + url + QStringLiteral(" EX:") + _errDes +
                        QStringLiteral(" sJson: ") + MaskedBodyForLog(body),
                    true);
        return false;
    }
    try {
        const WebApiAnswer answer = WebApiAnswer::parse(reply->body);
        if (answer.has("id"))
            _id_stats = answer.text("id");
        return true;
    } catch (const std::exception& error) {
        _errID = QStringLiteral("INT_EXCEPT");
        _errDes = Message(error);
        GF_WriteLog(Tag("SetStats") + QStringLiteral(" PARSE RESULT EX:") + _errDes + QLatin1Char(' ') +
                        QString::fromUtf8(reply->body),
                    true);
        return false;
    }
}

bool TRestFunctions2_0::EndStats(const QString& IdStats) {
    ResetErrors();
    const QString url = accountPathUrl(QStringLiteral("/api/connectionstats/") + IdStats);
    const bool sent = send("EndStats", "PUT", url).has_value();
    if (!sent)
        GF_WriteLog(Tag("EndStats") + QLatin1Char(' ') + url + QStringLiteral(" EX:") + _errDes, true);
    return sent;
}

QMap<QString, CT_IceServer> TRestFunctions2_0::GetCoturnURLs() {
    ResetErrors();
    QMap<QString, CT_IceServer> servers;
    exchange("GetCoturnURLs", "GET", accountPathUrl(QStringLiteral("/api/iceservers")), {},
             [&servers](const WebApiAnswer& answer) {
                 for (const WebApiAnswer& element : answer.objects("iceservers")) {
                     CT_IceServer server;
                     QString port, scrambled;
                     element.readPresentTexts({{"id", &server.id}, {"url", &server.URL}, {"port", &port},
                                               {"tipo", &server.TType}, {"transport", &server.Trasport},
                                               {"username", &server.username}, {"cr_password", &scrambled}});
                     server.port = int32_t(WebApiAnswer::integerOr(port, 0));
                     server.password = scrambled.isEmpty() ? QString() : DecryptXorHex(scrambled);
                     if (servers.contains(server.id))
                         throw WebApiAnswerError("relay server id repeated: " + server.id.toStdString());
                     servers.insert(server.id, server);
                 }
                 return true;
             });
    return servers;
}

bool TRestFunctions2_0::GetLastVersion() {
    ResetErrors();
    const QByteArray body = WebApiBody(
        {{"ver", QStringLiteral("x64")}, {"beta", GV_BetaChannel.load() ? QStringLiteral("1") : QStringLiteral("0")}});
    return exchange("GetLastVersion", "POST", apiUrl(QStringLiteral("/api/getversion")), body,
                    [this](const WebApiAnswer& answer) {
                        if (answer.empty())
                            return false;
                        answer.readTexts({{"number", &_version_number}, {"priority", &_priority}, {"link", &_link}});
                        _version_info = readVersionInfo(answer);
                        return true;
                    });
}

bool TRestFunctions2_0::GetAllMarketingMessage(const QString& version_remote, int receiver_type) {
    ResetErrors();
    const QString url = ownServerUrl(QStringLiteral("/api/messages/marketing?l=") + QString::number(receiver_type) +
                                     QStringLiteral("&version=") + version_remote + QStringLiteral("&client=true"));
    GF_WriteLog(Tag("GetAllMarketingMessage") + QStringLiteral(" url: ") + url, true);
    return exchange("GetAllMarketingMessage", "GET", url, {}, [this](const WebApiAnswer& answer) {
        const std::vector<WebApiAnswer> elements = answer.objects("marketing_notifications");
        if (elements.empty()) {
            GF_WriteLog(Tag("GetAllMarketingMessage") + QStringLiteral(" nothing found"), false);
            return true;
        }
        _marketingMessageList = std::make_shared<std::vector<TMarketingMessages>>();
        for (const WebApiAnswer& element : elements) {
            _marketingMessageList->push_back(readMarketingMessage(element));
            GF_WriteLog(Tag("GetAllMarketingMessage") + QStringLiteral(" found id ") + _marketingMessageList->back().id,
                        false);
        }
        return true;
    });
}

bool TRestFunctions2_0::GetAllClientSameLan(const QString& address_public, const QString& target_pc_ipaddress_lan) {
    ResetErrors();
    _clientsSameLan.reset();
    FExchange.setBearer(_access_token_rest_api);
    const QString url = ownServerUrl(QStringLiteral("/api/computers/pubip/") + address_public);
    return exchange("GetAllClientSameLan", "GET", url, {}, [&](const WebApiAnswer& answer) {
        const std::vector<WebApiAnswer> hosts = answer.objects("hosts");
        if (hosts.empty()) {
            GF_WriteLog(Tag("GetAllClientSameLan") + QStringLiteral(" nothing found"), false);
            return true;
        }
        _clientsSameLan = std::make_shared<std::vector<TClientsSameLan>>();
        const QString ownId = GV_IDRemote.get();
        for (const WebApiAnswer& host : hosts) {
            TClientsSameLan client;
            host.readTexts({{"id_remote", &client.id_remote}, {"mac_address", &client.mac_address},
                            {"ipaddress_lan", &client.ipaddress_lan}});
            if (client.id_remote == ownId)
                continue;
            if (NF_IsSameLan(client.ipaddress_lan, target_pc_ipaddress_lan))
                _clientsSameLan->push_back(client);
            else
                GF_WriteLog(Tag("GetAllClientSameLan") + QStringLiteral(" excluded becouse not in same lan. id: ") +
                                client.id_remote + QStringLiteral(" lan ip: ") + client.ipaddress_lan,
                            false);
        }
        return true;
    });
}

QStringList TRestFunctions2_0::HostInHistoryStatus(const QString& PipeSeparatedString) {
    ResetErrors();
    QStringList lines;
    FExchange.setBearer(_token);
    const QString url = apiUrl(QStringLiteral("/api/computers/isonline?id_list=") + PipeSeparatedString);
    exchange("HostInHistoryStatus", "PUT", url, {}, [&](const WebApiAnswer& answer) {
        if (answer.empty()) {
            _errID = QStringLiteral("NOTFOUND");
            _errDes = QStringLiteral("Id  not found");
            return false;
        }
        for (const auto& [name, value] : answer.members())
            lines.append(name + QLatin1Char('=') + value);
        return true;
    });
    return lines;
}

bool TRestFunctions2_0::getID(const HostRegistration& p, QString& id) {
    ResetErrors();
    const QByteArray body = WebApiBody(
        {{"id_remote", id}, {"username", p.username}, {"country", p.country}, {"ipaddress_lan", p.ip_addresslan},
         {"os_version_number", p.os_version_number}, {"os_version_full", p.os_version_full},
         {"computer_name", p.computer_name}, {"computer_descr", p.computer_descr},
         {"organization_name", p.organizzation_name}, {"language", p.language}});
    const QString url = apiUrl(QStringLiteral("/api/computers/first"));
    return exchange("getID", "POST", url, body, [&id](const WebApiAnswer& answer) {
        if (answer.empty())
            return false;
        id = answer.text("id_remote");
        return true;
    });
}

bool TRestFunctions2_0::UpdateHost(const HostUpdate& p, QString& id_remote) {
    ResetErrors();
    const QByteArray body = WebApiBody(
        {{"id_remote", id_remote}, {"password_remote", p.password_remote}, {"country", p.country},
         {"language", p.language}, {"version_remote", p.version_remote}, {"os_version_number", p.os_version_number},
         {"os_version_full", p.os_version_full}, {"computer_name", p.computer_name}, {"username", p.username},
         {"service", p.service}, {"screen_width", p.screen_width}, {"screen_height", p.screen_height},
         {"ipaddress_lan", p.ipaddress_lan}, {"computer_descr", p.computer_descr},
         {"organization_name", p.organization_name}, {"remote_guid", p.remote_guid},
         {"masteraccountid", p.masteraccountid}, {"device", p.device}, {"device_guid", p.device_guid},
         {"is_onbook", p.is_onbook}});
    return exchange("UpdateHost", "POST", apiUrl(QStringLiteral("/api/computers/updatehost")), body,
                    [&](const WebApiAnswer& answer) {
                        if (answer.empty())
                            return false;
                        QString id, guid;
                        answer.readTexts({{"id_remote", &id}, {"guid_remote", &guid}});
                        id_remote = id;
                        _remote_guid = guid;
                        return true;
                    });
}

bool TRestFunctions2_0::GetCoturn() {
    ResetErrors();
    return exchange("GetCoturn", "POST", apiUrl(QStringLiteral("/api/computers/getcoturn")), {},
                    [this](const WebApiAnswer& answer) {
                        if (answer.empty())
                            return false;
                        answer.readTexts({{"host_ws_ip", &FCoturn._host_ws_ip},
                                          {"host_ws_port", &FCoturn._host_ws_port},
                                          {"stun_ip", &FCoturn._stun_ip}, {"stun_port", &FCoturn._stun_port},
                                          {"stun_pwd", &FCoturn._stun_pwd}, {"stun_user", &FCoturn._stun_user},
                                          {"turn_ip", &FCoturn._turn_ip}, {"turn_port", &FCoturn._turn_port},
                                          {"turn_pwd", &FCoturn._turn_pwd}, {"turn_user", &FCoturn._turn_user}});
                        return true;
                    });
}

bool TRestFunctions2_0::ReportLogError() {
    ResetErrors();
    const QByteArray body = WebApiBody({{"crashreports", _list}});
    return exchange("ReportLogError", "POST", apiUrl(QStringLiteral("/api/errors")), body,
                    [](const WebApiAnswer& answer) { return !answer.empty(); });
}
