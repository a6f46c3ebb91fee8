#include "companions/bridge_shared_pid.h"

#include "foundation/global_vars.h"
#include "platform/shared_memory_section.h"

#include <QFile>
#include <cerrno>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>
#include <vector>

namespace {

uid_t sessionUserId() {
    const QByteArray name = GV_SessionUserName.get().toLocal8Bit();
    if (name.isEmpty())
        return ::getuid();
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return ::getuid();
    return found->pw_uid;
}

// A bridge that was killed but not yet reaped by its parent is a zombie: it counts as gone.
bool isZombie(uint32_t processId) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() && (text[close + 2] == 'Z' || text[close + 2] == 'X');
}

bool processExists(uint32_t processId) {
    return processId != 0 && (::kill(pid_t(processId), 0) == 0 || errno == EPERM) && !isZombie(processId);
}

}  // namespace

uint32_t ReadSharedPid(const QString& Name) {
    // The bridge runs as the session user: only a section of that user's tells its process.
    const uid_t owner = sessionUserId();
    const auto section = SharedMemorySection::openExisting(Name + QLatin1Char('-') + QString::number(owner), nullptr, owner);
    if (!section || section->size() < 4)
        return 0;
    uint32_t processId = 0;
    for (int i = 0; i < 4; ++i)
        processId |= uint32_t(section->data()[i]) << (8 * i);
    return processExists(processId) ? processId : 0;
}
