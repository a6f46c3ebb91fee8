#pragma once
// The address book as the web API answers it: the current model (a computer and a group with the
// members of the API's JSON objects, names as the API spells them) and the older model that
// still carries a group's full record with its computers. Plain values: the operation that reads
// them hands them to its caller, which owns them. "No list" (a failed request, a missing array)
// is an absent optional, which callers tell apart from an empty list.

#include "foundation/address_book_record_lists.h"
#include "foundation/computer_class_2_0.h"
#include "foundation/custom_types.h"
#include "foundation/group_class_2_0.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The older computer object as the group-details answer carries it: a plain record. The
// address book's own TComputerDetail/TGroupDetail (foundation/) hold their members by reference; whoever
// shows the answer makes those from these records.
struct TComputerDetail {
    QString _id, _name, _customName, _description, _ipaddress_lan, _ipaddress_public, _id_remote, _version_remote,
        _country, _os_version_number, _os_version_full, _organization_name, _password, _id_setting, _attribute,
        _custom_password;
    int32_t _service_remote = 0, _status = 0, _is_protected = 0;
    QString _idGroup, _last_conn, _group_name;
    int32_t _is_online = 0;
    QString _device, _language, _last_connection_received;
};

// The older group object with its computers, as the group-details answer carries it.
struct TGroupDetail {
    QString _id, _name, _address, _email, _notes, _phone_number, _video_colordepth, _video_framerate,
        _video_resolution, _video_scale, _attribute, _status;
    std::vector<TComputerDetail> _computers;
};

using TGroupLites = std::vector<TGroupLite>;
using TGroupDetailList = std::optional<std::vector<TGroupDetail>>;
