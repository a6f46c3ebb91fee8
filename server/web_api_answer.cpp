#include "server/web_api_answer.h"

#include "foundation/outside_json_reader.h"

WebApiAnswer WebApiAnswer::parse(const QByteArray& utf8) {
    OutsideJsonRead read = ReadOutsideJson(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    if (!read.value || !read.value->is_object())
        throw WebApiAnswerError("the answer is not a JSON object");
    return WebApiAnswer(std::move(*read.value));
}

QString WebApiAnswer::scalarText(const nlohmann::ordered_json& value, const char* key) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return QString();
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.is_number())
        return QString::fromStdString(value.dump());
    throw WebApiAnswerError(std::string("member \"") + key + "\" is not a value");
}

QString WebApiAnswer::text(const char* key) const {
    const auto member = FObject.find(key);
    if (member == FObject.end())
        throw WebApiAnswerError(std::string("member \"") + key + "\" missing");
    return scalarText(*member, key);
}

void WebApiAnswer::readTexts(std::initializer_list<std::pair<const char*, QString*>> targets) const {
    for (const auto& [key, target] : targets)
        *target = text(key);
}

void WebApiAnswer::readPresentTexts(std::initializer_list<std::pair<const char*, QString*>> targets) const {
    for (const auto& [key, target] : targets)
        if (has(key))
            *target = text(key);
}

int64_t WebApiAnswer::integer(const char* key) const {
    bool ok = false;
    const int64_t value = text(key).toLongLong(&ok);
    if (!ok)
        throw WebApiAnswerError(std::string("member \"") + key + "\" is not an integer");
    return value;
}

std::vector<WebApiAnswer> WebApiAnswer::objects(const char* key) const {
    const auto member = FObject.find(key);
    if (member == FObject.end() || !member->is_array())
        throw WebApiAnswerError(std::string("array \"") + key + "\" missing");
    std::vector<WebApiAnswer> elements;
    for (const nlohmann::ordered_json& element : *member) {
        if (!element.is_object())
            throw WebApiAnswerError(std::string("an element of \"") + key + "\" is not an object");
        elements.emplace_back(element);
    }
    return elements;
}

std::vector<std::pair<QString, QString>> WebApiAnswer::members() const {
    std::vector<std::pair<QString, QString>> all;
    for (const auto& [key, value] : FObject.items())
        all.emplace_back(QString::fromStdString(key), scalarText(value, key.c_str()));
    return all;
}

int64_t WebApiAnswer::integerOr(const QString& text, int64_t fallback) {
    bool ok = false;
    const int64_t value = text.toLongLong(&ok);
    return ok ? value : fallback;
}
