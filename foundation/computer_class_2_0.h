#pragma once
// A computer of the address book as the web API describes it. The field names are the keys of
// the web API's computer objects; the web-API client fills an object through kComputer2_0Fields.

#include "foundation/json_field.h"

#include <QString>
#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>

struct TComputer2_0 {
    QString id_remote;
    QString attribute;
    QString pc_status;
    QString id_computer;
    QString password_remote;
    int32_t is_protected = 0;
    QString name;
    QString cpu;
    QString organization_name;
    QString id_group;
    QString description;
    int32_t status = 0;
    QString device;
    QString last_login_time;
    QString version_remote;
    QString pc_name;
    QString language;
    QString device_guid;
    QString os_version_number;
    QString ipaddress_public;
    QString master_account_id;
    QString country;
    QString os_version_full;
    QString organization;
    QString custom_password;
    QString ipaddress_lan;
    QString id_setting;
    QString last_conn;
    int32_t is_host_connected = 0;
    int32_t service_remote = 0;
    QString mac_address;
};

extern const std::array<JsonField<TComputer2_0>, 31> kComputer2_0Fields;

// Sets every field whose key the object holds; absent keys leave the field as it is.
void FillComputer2_0(TComputer2_0& computer, const nlohmann::json& source);
