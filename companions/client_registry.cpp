#include "companions/client_registry.h"

#include <algorithm>
#include <array>

namespace {

struct TypeNames {
    CT_ClientType type;
    const char* whoIAm;
    const char* logName;
    const char* enumName;
};

constexpr std::array<TypeNames, 6> kTypes{{
    {TCT_Chat, "CLICHAT", "Chat", "TCT_Chat"},
    {TCT_INBOX, "INBOX", "InBox", "TCT_INBOX"},
    {TCT_CLIPIPE, "CLIPIPE", "Clip", "TCT_CLIPIPE"},
    {TCT_CLIREW, "CLIREW", "CliRew", "TCT_CLIREW"},
    {TCT_ZRPRINT, "ZRPRINT", "ZRPrint", "TCT_ZRPRINT"},
    {TCT_ZRPRPRW, "ZRPRPRW", "ZRPrPrw", "TCT_ZRPRPRW"},
}};

const TypeNames& namesOf(CT_ClientType type) { return kTypes[std::size_t(type)]; }

}  // namespace

std::optional<CT_ClientType> ClientTypeFromWhoIAm(const QString& word) {
    for (const auto& names : kTypes)
        if (word == QLatin1String(names.whoIAm))
            return names.type;
    return std::nullopt;
}

QString ClientTypeLogName(CT_ClientType type) { return QLatin1String(namesOf(type).logName); }
QString ClientTypeEnumName(CT_ClientType type) { return QLatin1String(namesOf(type).enumName); }

bool ClientRegistry::add(int32_t id, CT_ClientType type) {
    std::lock_guard lock(FLock);
    if (std::any_of(FList.begin(), FList.end(), [&](const CT_IDClientType& e) { return e.id == id && e.CType == type; }))
        return false;
    FList.push_back({id, type});
    return true;
}

std::vector<CT_ClientType> ClientRegistry::remove(int32_t id) {
    std::lock_guard lock(FLock);
    std::vector<CT_ClientType> removed;
    for (const auto& e : FList)
        if (e.id == id)
            removed.push_back(e.CType);
    FList.erase(std::remove_if(FList.begin(), FList.end(), [&](const CT_IDClientType& e) { return e.id == id; }), FList.end());
    return removed;
}

int32_t ClientRegistry::idOf(CT_ClientType type) const {
    std::lock_guard lock(FLock);
    for (const auto& e : FList)
        if (e.CType == type)
            return e.id;
    return -1;
}

bool ClientRegistry::has(int32_t id, CT_ClientType type) const {
    std::lock_guard lock(FLock);
    return std::any_of(FList.begin(), FList.end(), [&](const CT_IDClientType& e) { return e.id == id && e.CType == type; });
}

std::vector<CT_IDClientType> ClientRegistry::entries() const {
    std::lock_guard lock(FLock);
    return FList;
}
