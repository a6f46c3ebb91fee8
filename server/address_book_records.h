#pragma once
// The address book as the web API answers it: the current model (a computer and a group with the
// members of the API's JSON objects, names as the API spells them) and the older model that
// still carries a group's full record with its computers. Plain values: the operation that reads
// them hands them to its caller, which owns them. "No list" (a failed request, a missing array)
// is an absent optional, which callers tell apart from an empty list.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct TComputer2_0 {
    QString id_remote, attribute, pc_status, id_computer, password_remote;
    int32_t is_protected = 0;
    QString name, cpu, organization_name, id_group, description;
    int32_t status = 0;
    QString device, last_login_time, version_remote, pc_name, language, device_guid, os_version_number,
        ipaddress_public, master_account_id, country, os_version_full, organization, custom_password, ipaddress_lan,
        id_setting, last_conn;
    int32_t is_host_connected = 0;
    int32_t service_remote = 0;
    QString mac_address;
};

struct TGroup2_0 {
    QString id_group, name_group;
    int32_t num_computers = 0;
};

struct TGroupLite {
    QString id_group, name_group;
};

// The older computer object, as the group details answer fills it.
struct TComputer {
    QString _id, _name, _customName, _description, _ipaddress_lan, _ipaddress_public, _id_remote, _version_remote,
        _country, _os_version_number, _os_version_full, _organization_name, _password, _id_setting, _attribute,
        _custom_password;
    int32_t _service_remote = 0, _status = 0, _is_protected = 0;
    QString _idGroup, _last_conn, _group_name;
    int32_t _is_online = 0;
    QString _device, _language, _last_connection_received;
};

// The older group object with its computers.
struct TGroup {
    QString _id, _name, _address, _email, _notes, _phone_number, _video_colordepth, _video_framerate,
        _video_resolution, _video_scale, _attribute, _status;
    std::vector<TComputer> _computers;
};

using TComputer2_0List = std::optional<std::vector<TComputer2_0>>;
using TGroup2_0List = std::optional<std::vector<TGroup2_0>>;
using TGroupLiteList = std::vector<TGroupLite>;
using TGroupList = std::optional<std::vector<TGroup>>;

// The computer search: the computers found and their groups, both absent after a failure.
struct TListCostResult {
    TComputer2_0List ComputerList;
    TGroup2_0List GroupList;
};
