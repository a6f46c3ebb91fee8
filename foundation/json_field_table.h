#pragma once
// Fills a plain data object from a JSON object of the web API by key: one table row per field,
// the key being the field's name. A key that is absent (or null) leaves the field as it is.

#include "foundation/json_field.h"

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <variant>

namespace JsonFieldDetail {
// Text fields take a number as its decimal text; integer fields take a number or a decimal text;
// anything else (objects, arrays, texts that are no number) gives empty or 0.
QString textOf(const nlohmann::json& value);
int32_t integerOf(const nlohmann::json& value);
}  // namespace JsonFieldDetail

template <typename Object>
void FillFromJson(Object& target, std::span<const JsonField<Object>> table, const nlohmann::json& source) {
    if (!source.is_object())
        return;
    for (const JsonField<Object>& field : table) {
        const auto found = source.find(field.Key);
        if (found == source.end() || found->is_null())
            continue;
        if (const auto* text = std::get_if<QString Object::*>(&field.Member))
            target.*(*text) = JsonFieldDetail::textOf(*found);
        else
            target.*std::get<int32_t Object::*>(field.Member) = JsonFieldDetail::integerOf(*found);
    }
}
