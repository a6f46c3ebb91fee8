#include "server/account_answer_readers.h"

#include <limits>
#include <span>
#include <utility>

namespace {

template <class Record>
using TextMember = std::pair<const char*, QString Record::*>;
template <class Record>
using IntegerMember = std::pair<const char*, int32_t Record::*>;

// The members of the API's computer objects, in the order the objects list them.
const TextMember<TComputer2_0> kComputerTexts[] = {
    {"id_remote", &TComputer2_0::id_remote},
    {"attribute", &TComputer2_0::attribute},
    {"pc_status", &TComputer2_0::pc_status},
    {"id_computer", &TComputer2_0::id_computer},
    {"password_remote", &TComputer2_0::password_remote},
    {"name", &TComputer2_0::name},
    {"cpu", &TComputer2_0::cpu},
    {"organization_name", &TComputer2_0::organization_name},
    {"id_group", &TComputer2_0::id_group},
    {"description", &TComputer2_0::description},
    {"device", &TComputer2_0::device},
    {"last_login_time", &TComputer2_0::last_login_time},
    {"version_remote", &TComputer2_0::version_remote},
    {"pc_name", &TComputer2_0::pc_name},
    {"language", &TComputer2_0::language},
    {"device_guid", &TComputer2_0::device_guid},
    {"os_version_number", &TComputer2_0::os_version_number},
    {"ipaddress_public", &TComputer2_0::ipaddress_public},
    {"master_account_id", &TComputer2_0::master_account_id},
    {"country", &TComputer2_0::country},
    {"os_version_full", &TComputer2_0::os_version_full},
    {"organization", &TComputer2_0::organization},
    {"custom_password", &TComputer2_0::custom_password},
    {"ipaddress_lan", &TComputer2_0::ipaddress_lan},
    {"id_setting", &TComputer2_0::id_setting},
    {"last_conn", &TComputer2_0::last_conn},
    {"mac_address", &TComputer2_0::mac_address},
};
const IntegerMember<TComputer2_0> kComputerIntegers[] = {
    {"is_protected", &TComputer2_0::is_protected},
    {"status", &TComputer2_0::status},
    {"is_host_connected", &TComputer2_0::is_host_connected},
    {"service_remote", &TComputer2_0::service_remote},
};

const TextMember<TGroup2_0> kGroupTexts[] = {{"id_group", &TGroup2_0::id_group},
                                              {"name_group", &TGroup2_0::name_group}};
const IntegerMember<TGroup2_0> kGroupIntegers[] = {{"num_computers", &TGroup2_0::num_computers}};

// The older model renames members; where two keys fill one field, the later one wins when present.
const TextMember<TGroupDetail> kDetailGroupTexts[] = {
    {"id_group", &TGroupDetail::_id},
    {"name_group", &TGroupDetail::_name},
    {"address_group", &TGroupDetail::_address},
    {"email", &TGroupDetail::_email},
    {"phone_number", &TGroupDetail::_phone_number},
    {"phone_number_group", &TGroupDetail::_phone_number},
    {"attribute_group", &TGroupDetail::_attribute},
    {"video_colordepth_group", &TGroupDetail::_video_colordepth},
    {"video_framerate_group", &TGroupDetail::_video_framerate},
    {"video_resolution_group", &TGroupDetail::_video_resolution},
    {"video_scale_group", &TGroupDetail::_video_scale},
    {"notes_group", &TGroupDetail::_notes},
    {"status", &TGroupDetail::_status},
};
const TextMember<TComputerDetail> kDetailComputerTexts[] = {
    {"id_computer", &TComputerDetail::_id},
    {"pc_name", &TComputerDetail::_name},
    {"name", &TComputerDetail::_customName},
    {"computer_descr", &TComputerDetail::_description},
    {"description", &TComputerDetail::_description},
    {"ipaddress_lan", &TComputerDetail::_ipaddress_lan},
    {"ipaddress_public", &TComputerDetail::_ipaddress_public},
    {"id_remote", &TComputerDetail::_id_remote},
    {"country", &TComputerDetail::_country},
    {"os_version_number", &TComputerDetail::_os_version_number},
    {"os_version_full", &TComputerDetail::_os_version_full},
    {"organization_name", &TComputerDetail::_organization_name},
    {"attribute", &TComputerDetail::_attribute},
    {"device", &TComputerDetail::_device},
    {"language", &TComputerDetail::_language},
    {"password_remote", &TComputerDetail::_password},
    {"id_settings", &TComputerDetail::_id_setting},
    {"id_group", &TComputerDetail::_idGroup},
    {"group_name", &TComputerDetail::_group_name},
    // A null reads as empty, which leaves these as a new computer has them.
    {"custom_password", &TComputerDetail::_custom_password},
    {"last_login_time", &TComputerDetail::_last_conn},
    {"version_remote", &TComputerDetail::_version_remote},
    {"last_connection_received", &TComputerDetail::_last_connection_received},
};
const IntegerMember<TComputerDetail> kDetailComputerIntegers[] = {
    {"service_remote", &TComputerDetail::_service_remote},
    {"pc_status", &TComputerDetail::_status},
    {"is_protected", &TComputerDetail::_is_protected},
    {"is_host_connected", &TComputerDetail::_is_online},
};

template <class Record>
Record ReadByName(const WebApiAnswer& element, std::span<const TextMember<Record>> texts,
                  std::span<const IntegerMember<Record>> integers = {}) {
    Record record;
    for (const auto& [key, field] : texts)
        if (element.has(key))
            record.*field = element.text(key);
    for (const auto& [key, field] : integers)
        if (element.has(key))
            record.*field = ReadInt32(element, key);
    return record;
}

}  // namespace

int32_t ReadInt32(const WebApiAnswer& answer, const char* key) {
    const int64_t value = answer.integer(key);
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        throw WebApiAnswerError(std::string("member \"") + key + "\" is out of range");
    return int32_t(value);
}

void ReadLoginAnswer(const WebApiAnswer& answer, LoginMembers members, TRestLogin& login) {
    const bool required = members == LoginMembers::Required;
    if (required || answer.has("access_token"))
        login.access_token = answer.text("access_token");
    if (required || answer.has("expires_in"))
        login.expires_in = ReadInt32(answer, "expires_in");
    TRestAccount& account = login.account;
    const auto targets = {std::pair<const char*, QString*>{"roles", &account._role},
                          {"id_user", &account._id_user},
                          {"id_master_account", &account._id_master_accout},
                          {"ma_username", &account._ma_username},
                          {"firstname", &account._firstname},
                          {"lastname", &account._lastname},
                          {"username", &account._account_username},
                          {"email", &account._email}};
    for (const auto& [key, target] : targets)
        if (required || answer.has(key))
            *target = answer.text(key);
}

TComputer2_0 ReadComputer2_0(const WebApiAnswer& element) {
    return ReadByName<TComputer2_0>(element, kComputerTexts, kComputerIntegers);
}

TGroup2_0 ReadGroup2_0(const WebApiAnswer& element) { return ReadByName<TGroup2_0>(element, kGroupTexts, kGroupIntegers); }

std::vector<TComputer2_0> ReadComputers2_0(const WebApiAnswer& answer, const char* key) {
    std::vector<TComputer2_0> computers;
    for (const WebApiAnswer& element : answer.objects(key))
        computers.push_back(ReadComputer2_0(element));
    return computers;
}

std::vector<TGroup2_0> ReadGroups2_0(const WebApiAnswer& answer, const char* key) {
    std::vector<TGroup2_0> groups;
    for (const WebApiAnswer& element : answer.objects(key))
        groups.push_back(ReadGroup2_0(element));
    return groups;
}

TGroupLites ReadGroupLites(const WebApiAnswer& answer) {
    TGroupLites groups;
    for (const WebApiAnswer& element : answer.objects("groups"))
        groups.push_back({element.text("id_group"), element.text("name_group")});
    return groups;
}

TGroupDetailList ReadGroupsDetail(const WebApiAnswer& answer) {
    if (!answer.has("groups"))
        return std::nullopt;
    std::vector<TGroupDetail> groups;
    try {
        for (const WebApiAnswer& element : answer.objects("groups")) {
            groups.push_back(ReadByName<TGroupDetail>(element, kDetailGroupTexts));
            if (!element.has("computers"))
                continue;
            for (const WebApiAnswer& computer : element.objects("computers"))
                groups.back()._computers.push_back(
                    ReadByName<TComputerDetail>(computer, kDetailComputerTexts, kDetailComputerIntegers));
        }
    } catch (const WebApiAnswerError&) {
        // The details are a best effort: what was read before the fault is kept.
    }
    return groups;
}
