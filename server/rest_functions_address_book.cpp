// The web API client's address-book operations: the groups and computers of the operator
// account's book and the search over it, all under the account base with the account token.

#include "server/rest_functions.h"

#include "foundation/outside_json_reader.h"
#include "foundation/program_log.h"
#include "server/web_api_answer.h"

namespace {

QString Tag(const char* operation) { return QStringLiteral("[TRestFunctions2_0.%1]").arg(QLatin1String(operation)); }

// The search text as the API takes it: base64url of its UTF-8 bytes, no padding, one line.
QString EncodedFilter(const QString& filter) {
    return QString::fromLatin1(
        filter.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}  // namespace

TGroup2_0List TRestFunctions2_0::getOnlyGroups(int online, int notindefgroup) {
    ResetErrors();
    FExchange.setBearer(_access_token_rest_api);
    const QString url = apiUrl(QStringLiteral("/api/groupslite?online=%1&notindefgroup=%2").arg(online).arg(notindefgroup));
    const auto reply = send("getOnlyGroups", "GET", url);
    if (!reply)
        return std::nullopt;
    TGroup2_0List groups;
    readAnswer("getOnlyGroups", *reply, [&](const WebApiAnswer& answer) {
        // A book without the array is an empty book, not a failure.
        if (!answer.has("groups")) {
            GF_WriteLog(Tag("getOnlyGroups") + QStringLiteral(" NO group ") +
                            OutsideTextForLog(std::string_view(reply->body.constData(), size_t(reply->body.size()))),
                        false);
            groups.emplace();
            return true;
        }
        groups = ReadGroups2_0(answer);
        if (groups->empty())
            GF_WriteLog(Tag("getOnlyGroups") + QStringLiteral(" found 0 group "), false);
        return true;
    });
    return groups;
}

TComputer2_0List TRestFunctions2_0::getComputerByGroupID(const QString& id_group, int online) {
    ResetErrors();
    FExchange.setBearer(_access_token_rest_api);
    TComputer2_0List computers;
    exchange("getComputerByGroupID", "GET",
             apiUrl(QStringLiteral("/api/computers/group/%1?online=%2").arg(id_group).arg(online)), {},
             [&computers](const WebApiAnswer& answer) {
                 computers = ReadComputers2_0(answer);
                 return true;
             });
    return computers;
}

TListCostResult TRestFunctions2_0::getComputerByFilterString(const QString& filter, int online, int notindefgroup) {
    ResetErrors();
    FExchange.setBearer(_access_token_rest_api);
    const QString url = apiUrl(QStringLiteral("/api/computers?filter=%1&online=%2&notindefgroup=%3")
                                   .arg(EncodedFilter(filter))
                                   .arg(online)
                                   .arg(notindefgroup));
    TListCostResult found;
    exchange("getComputerByFilterString", "GET", url, {}, [&found](const WebApiAnswer& answer) {
        // Both lists or neither.
        std::vector<TComputer2_0> computers = ReadComputers2_0(answer);
        std::vector<TGroup2_0> groups = ReadGroups2_0(answer);
        found = {std::move(computers), std::move(groups)};
        return true;
    });
    return found;
}

bool TRestFunctions2_0::bareGroups(const char* operation, const std::function<void(const QByteArray&)>& take) {
    ResetErrors();
    FExchange.setBearer(_access_token_rest_api);
    const WebApiReply reply = transfer("GET", QUrl(apiUrl(QStringLiteral("/api/groupslite?ultra=true"))), {});
    try {
        if (!reply.succeeded())
            throw WebApiAnswerError(reply.error.toStdString());
        take(reply.body);
        return true;
    } catch (const std::exception& error) {
        _errID = QStringLiteral("EXCEPT");
        _errDes = QString::fromUtf8(error.what());
        GF_WriteLog(QStringLiteral("[TRestFunctions2_0.%1()] EX:").arg(QLatin1String(operation)) + _errDes, true);
        return false;
    }
}

bool TRestFunctions2_0::getOnlyGroups2() {
    _jsonResultTXT.clear();
    // Handed on as it came: the desktop viewer reads it.
    return bareGroups("getOnlyGroups2", [this](const QByteArray& body) { _jsonResultTXT = QString::fromUtf8(body); });
}

bool TRestFunctions2_0::getOnlyGroups() {
    _groupLiteList.clear();
    return bareGroups("getOnlyGroups", [this](const QByteArray& body) {
               _groupLiteList = ReadGroupLites(WebApiAnswer::parse(body));
           }) &&
           !_groupLiteList.empty();
}

TGroupDetailList TRestFunctions2_0::getGroupsDetail() {
    ResetErrors();
    FExchange.setBearer(_token);
    TGroupDetailList groups;
    exchange("getGroupsDetail", "GET", apiUrl(QStringLiteral("/api/groups/")), {},
             [&groups](const WebApiAnswer& answer) {
                 groups = ReadGroupsDetail(answer);
                 return true;
             });
    return groups;
}
