#include "foundation/computer_class_2_0.h"
#include "foundation/json_field_table.h"

#define ZR_FIELD(name) JsonField<TComputer2_0>{#name, &TComputer2_0::name}

const std::array<JsonField<TComputer2_0>, 31> kComputer2_0Fields = {
    ZR_FIELD(id_remote),         ZR_FIELD(attribute),       ZR_FIELD(pc_status),        ZR_FIELD(id_computer),
    ZR_FIELD(password_remote),   ZR_FIELD(is_protected),    ZR_FIELD(name),             ZR_FIELD(cpu),
    ZR_FIELD(organization_name), ZR_FIELD(id_group),        ZR_FIELD(description),      ZR_FIELD(status),
    ZR_FIELD(device),            ZR_FIELD(last_login_time), ZR_FIELD(version_remote),   ZR_FIELD(pc_name),
    ZR_FIELD(language),          ZR_FIELD(device_guid),     ZR_FIELD(os_version_number), ZR_FIELD(ipaddress_public),
    ZR_FIELD(master_account_id), ZR_FIELD(country),         ZR_FIELD(os_version_full),  ZR_FIELD(organization),
    ZR_FIELD(custom_password),   ZR_FIELD(ipaddress_lan),   ZR_FIELD(id_setting),       ZR_FIELD(last_conn),
    ZR_FIELD(is_host_connected), ZR_FIELD(service_remote),  ZR_FIELD(mac_address),
};

#undef ZR_FIELD

void FillComputer2_0(TComputer2_0& computer, const nlohmann::json& source) {
    FillFromJson<TComputer2_0>(computer, kComputer2_0Fields, source);
}
