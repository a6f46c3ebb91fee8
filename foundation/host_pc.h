#pragma once
// What a viewer knows of the remote computer it shows. A plain value: fill it with designated
// initialisers; the fields not named keep the defaults below (one monitor, file sharing on).

#include <QString>
#include <cstdint>

struct THostPC {
    QString _pcname{};
    QString _pcdescription{};
    QString _ipaddress_lan{};
    QString _ipaddress_public{};
    QString _id_remote{};
    QString _guid_remote{};
    QString _password_remote{};
    QString _version_remote{};
    QString _country{};
    QString _language{};
    QString _os_version_number{};
    QString _os_version_full{};
    QString _organization_name{};
    QString _username{};
    QString _screen_width{};
    QString _screen_height{};
    bool _service_installed = false;  // the host runs its service
    bool _is_onBook = false;
    QString _Hashed_password{};
    QString _device{};  // "PC", "MAC" or "ADR", as the host reported it
    QString _pc_cpu{};
    int64_t _pc_ram = 0;
    bool _only_viewing = false;
    bool _not_allow_add_addressbook = false;
    int32_t _num_monitor = 1;
    bool _ShareFiles = true;
};
