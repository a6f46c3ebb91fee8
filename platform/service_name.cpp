#include "platform/service_manager.h"

namespace ServiceManager {

bool isValidName(const QString& name) {
    // The name becomes a file name of the supervisor and a unit name of systemd: nothing that
    // could leave the records folder, start an option or need escaping in either.
    if (name.isEmpty() || name.size() > 128 || name.startsWith(u'.') || name.startsWith(u'-'))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                             u == '_' || u == '-' || u == '.' || u == '@';
        if (!allowed)
            return false;
    }
    return true;
}

bool hasControlCharacter(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

}  // namespace ServiceManager
