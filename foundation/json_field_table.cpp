#include "foundation/json_field_table.h"

#include <limits>

namespace JsonFieldDetail {

QString textOf(const nlohmann::json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<int64_t>());
    if (value.is_number_unsigned())
        return QString::number(value.get<uint64_t>());
    if (value.is_number_float())
        return QString::number(value.get<double>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

int32_t integerOf(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        const int64_t number = value.get<int64_t>();
        if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
            return 0;
        return static_cast<int32_t>(number);
    }
    if (value.is_number_unsigned())
        return value.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max()) ? static_cast<int32_t>(value.get<uint64_t>()) : 0;
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_string()) {
        bool ok = false;
        const int32_t number = QString::fromStdString(value.get<std::string>()).trimmed().toInt(&ok);
        return ok ? number : 0;
    }
    return 0;
}

}  // namespace JsonFieldDetail
