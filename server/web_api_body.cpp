#include "server/web_api_body.h"

#include "foundation/outside_json_reader.h"

#include <nlohmann/json.hpp>

QByteArray WebApiBody(WebApiMembers members) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    for (const auto& [key, value] : members)
        body[key] = value.toStdString();
    return QByteArray::fromStdString(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

QString MaskedBodyForLog(const QByteArray& body) {
    OutsideJsonRead read = ReadOutsideJson(std::string_view(body.constData(), std::size_t(body.size())));
    if (!read.value || !read.value->is_object())
        return QStringLiteral("(not logged)");
    for (const char* secret : {"password_remote", "password", "operator_pwd", "password_target"})
        if (read.value->contains(secret))
            (*read.value)[secret] = "***";
    return QString::fromStdString(read.value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}
