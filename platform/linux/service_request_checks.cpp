#include "platform/service_manager.h"
#include "platform/user_account.h"

#include <unistd.h>

namespace ServiceManager {

uint32_t controlRefusal(const QString& name) {
    if (::geteuid() != 0)
        return ServiceError::AccessDenied;
    return isValidName(name) ? ServiceError::None : ServiceError::InvalidName;
}

uint32_t installRefusal(const ServiceConfig& config) {
    if (const uint32_t refused = controlRefusal(config.name))
        return refused;
    if (hasControlCharacter(config.displayName) || hasControlCharacter(config.binaryPath) || hasControlCharacter(config.account))
        return ServiceError::InvalidParameter;
    if (!config.account.isEmpty() && !FindUserAccount(config.account))
        return ServiceError::InvalidAccount;
    return ServiceError::None;
}

}  // namespace ServiceManager
