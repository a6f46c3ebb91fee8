#pragma once
// A group of the address book as the web API describes it; filled like TComputer2_0.

#include "foundation/json_field.h"

#include <QString>
#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>

struct TGroup2_0 {
    QString id_group;
    QString name_group;
    int32_t num_computers = 0;
};

extern const std::array<JsonField<TGroup2_0>, 3> kGroup2_0Fields;

void FillGroup2_0(TGroup2_0& group, const nlohmann::json& source);
