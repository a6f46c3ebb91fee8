#include "foundation/group_class_2_0.h"
#include "foundation/json_field_table.h"

const std::array<JsonField<TGroup2_0>, 3> kGroup2_0Fields = {
    JsonField<TGroup2_0>{"id_group", &TGroup2_0::id_group},
    JsonField<TGroup2_0>{"name_group", &TGroup2_0::name_group},
    JsonField<TGroup2_0>{"num_computers", &TGroup2_0::num_computers},
};

void FillGroup2_0(TGroup2_0& group, const nlohmann::json& source) {
    FillFromJson<TGroup2_0>(group, kGroup2_0Fields, source);
}
