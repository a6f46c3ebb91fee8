#include "server/last_password_cache.h"

#include "foundation/date_time_utils.h"
#include "foundation/global_vars.h"
#include "foundation/string_encryption.h"
#include "foundation/text_digests.h"

#include <optional>

namespace {

constexpr TDateTime kSecond = 1.0 / 86400.0;

}  // namespace

void SetLastHostPwd(const QString& HostId, const QString& Password, const QString& Hashed_password) {
    const QString digest = Hashed_password == QLatin1String("0") ? GetSHA256Hex(Password) : Password;
    const CT_lastPswdWithExpire entry{
        .pswd = EncryptWithMachineKey(digest),
        .date = DateTimeToCompact(UTCNow() + kLastPasswordLifetimeSeconds * kSecond),
    };
    GV_LastPasswords.update([&](QMap<QString, CT_lastPswdWithExpire>& cache) { cache.insert(HostId, entry); });
}

QString GetLastHostPwd(const QString& hostid) {
    std::optional<CT_lastPswdWithExpire> entry;
    GV_LastPasswords.update([&](QMap<QString, CT_lastPswdWithExpire>& cache) {
        const auto found = cache.constFind(hostid);
        if (found == cache.constEnd())
            return;
        entry = *found;
        cache.erase(found);
    });
    if (!entry || entry->date.isEmpty())
        return {};
    const TDateTime expiry = CompactToDateTime(entry->date, true);
    if (expiry == 0 || UTCToLocal(expiry) <= NowDateTime())
        return {};
    return DecryptWithMachineKey(entry->pswd);
}
