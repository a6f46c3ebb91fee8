#pragma once
// One row of a table that fills a plain data object from a JSON object of the web API: the key
// and the field it fills (the filling itself: foundation/json_field_table.h). Apart from the
// filling because the records' headers that declare such tables reach most of the program, and
// the JSON library's header costs every file that reads it more than a second of compiling.

#include <QString>
#include <cstdint>
#include <variant>

template <typename Object>
struct JsonField {
    const char* Key;
    std::variant<QString Object::*, int32_t Object::*> Member;
};
