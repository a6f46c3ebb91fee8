#pragma once
// The companion programs that said who they are (WHOIAM), in order of registration. A type's
// messages go to its first registration. Any thread.

#include "foundation/custom_types.h"

#include <QString>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>


// The "clienttype" word of WHOIAM, in table order; nothing for another word.
std::optional<CT_ClientType> ClientTypeFromWhoIAm(const QString& word);
// "Chat", "InBox", "Clip", "CliRew", "ZRPrint", "ZRPrPrw": the name in registry log lines.
QString ClientTypeLogName(CT_ClientType type);
// "TCT_Chat" ... "TCT_ZRPRPRW": the name in "not found" log lines.
QString ClientTypeEnumName(CT_ClientType type);

class ClientRegistry {
public:
    // Appends (id, type); false (nothing changes) when that pair is registered already, so a
    // repeated WHOIAM leaves no second entry behind.
    bool add(int32_t id, CT_ClientType type);
    // Removes every entry of the connection; the types it had (for the log), in registration order.
    std::vector<CT_ClientType> remove(int32_t id);
    // The connection of the type's first registration; -1 when there is none.
    int32_t idOf(CT_ClientType type) const;
    bool has(int32_t id, CT_ClientType type) const;
    std::vector<CT_IDClientType> entries() const;

private:
    mutable std::mutex FLock;
    std::vector<CT_IDClientType> FList;
};
