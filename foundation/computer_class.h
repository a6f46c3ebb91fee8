#pragma once
// A computer of the older address-book model.

#include "foundation/data_accessors.h"

#include <QString>
#include <cstdint>

// What a computer is created with; every other field starts empty or 0.
struct TComputerFields {
    QString id;
    QString name;
    QString customName;
    QString description;
    QString ipaddress_lan;
    QString ipaddress_public;
    QString id_remote;
    QString version_remote;
    QString country;
    QString os_version_number;
    QString os_version_full;
    QString organization_name;
    QString password;
    QString id_setting;
    QString attribute;
    QString custom_password;
    int32_t service_remote = 0;
    int32_t status = 0;
    int32_t is_protected = 0;
    QString idGroup;
    QString last_conn;
    QString group_name;
    QString last_connection_received;
};

class TComputer {
public:
    TComputer() = default;
    explicit TComputer(TComputerFields fields) : F(std::move(fields)) {}

    ZR_ACCESSOR_PAIR(QString, Id, F.id)
    ZR_ACCESSOR_PAIR(QString, Name, F.name)
    ZR_ACCESSOR_PAIR(QString, CustomName, F.customName)
    ZR_ACCESSOR_PAIR(QString, Description, F.description)
    ZR_ACCESSOR_PAIR(QString, IpAddressLan, F.ipaddress_lan)
    ZR_ACCESSOR_PAIR(QString, IpAddressPublic, F.ipaddress_public)
    ZR_ACCESSOR_PAIR(QString, IdRemote, F.id_remote)
    ZR_ACCESSOR_PAIR(QString, VersionRemote, F.version_remote)
    ZR_ACCESSOR_PAIR(QString, Country, F.country)
    ZR_ACCESSOR_PAIR(QString, OsVersionNumber, F.os_version_number)
    ZR_ACCESSOR_PAIR(QString, OsVersionFull, F.os_version_full)
    ZR_ACCESSOR_PAIR(QString, OrganizzationName, F.organization_name)
    ZR_ACCESSOR_PAIR(QString, Password, F.password)
    ZR_ACCESSOR_PAIR(QString, CustomPassword, F.custom_password)
    ZR_ACCESSOR_PAIR(int32_t, Service, F.service_remote)
    ZR_ACCESSOR_PAIR(int32_t, Status, F.status)
    ZR_ACCESSOR_PAIR(int32_t, Protected, F.is_protected)
    ZR_ACCESSOR_PAIR(QString, IdGroup, F.idGroup)
    ZR_ACCESSOR_PAIR(QString, Attribute, F.attribute)
    ZR_ACCESSOR_PAIR(QString, IDSetting, F.id_setting)
    ZR_ACCESSOR_PAIR(QString, LastConn, F.last_conn)
    ZR_ACCESSOR_PAIR(QString, GroupName, F.group_name)
    ZR_ACCESSOR_PAIR(int32_t, IsOnline, _is_online)
    ZR_ACCESSOR_PAIR(QString, Device, _device)
    ZR_ACCESSOR_PAIR(QString, Language, _language)
    ZR_ACCESSOR_PAIR(QString, LastConnectionReceived, F.last_connection_received)

private:
    TComputerFields F;
    int32_t _is_online = 0;
    QString _device;
    QString _language;
};
