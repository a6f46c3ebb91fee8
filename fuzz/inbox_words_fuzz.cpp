// One line from the main program as the inbox viewer reads it: whatever the bytes, a list that is
// read stays within its limits and every invitation in it has its identifier; the request written
// back for it is one line that reads back with the same identifier.

#include "apps/inbox/inbox_words.h"
#include "foundation/pipe_json.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<InboxWords::Message> message = InboxWords::Read(line);
    const auto* list = message ? std::get_if<InboxWords::InviteList>(&*message) : nullptr;
    if (!list)
        return 0;
    if (list->invites.size() > std::size_t(InboxWords::kMaxInvites))
        std::abort();
    for (const InboxWords::Invite& invite : list->invites) {
        if (invite.id.isEmpty() || invite.note.size() > InboxWords::kMaxValueUnits)
            std::abort();
        const QString request = InboxWords::ConnectWithInvite(invite);
        if (request.contains(QLatin1Char('\n')) || request.contains(QLatin1Char('\r')))
            std::abort();
        const PipeJsonReader back(request);
        if (!back.isObject() || (invite.id.isValidUtf16() && back.textOr("$.id") != invite.id))
            std::abort();
    }
    return 0;
}
