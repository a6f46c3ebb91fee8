#include "server/invitation_shortcuts.h"

#include "foundation/input_validation.h"
#include "foundation/language_lookup.h"
#include "foundation/string_utils.h"
#include "server/invitation_senders.h"

bool InviteFromIdBox(const QString& idBoxText, IInvitationWindow& window, IRemoteMainForm& hub) {
    const QString text = idBoxText.trimmed();
    if (!GF_IsValidIDRemote(text))
        return false;
    const QString id = RemoveBlanks(text);
    if (!window.AskNotice(LF_TradStrArgs(QStringLiteral("Are you sure you want to invite @1 ?"), {FormatIDRemote(id)})))
        return false;
    SendInviteToConnect(hub, id);
    return true;
}

InviteBadgeView InviteBadgeFor(int numInvites) {
    if (numInvites <= 0)
        return {.visible = false, .text = QStringLiteral("0"), .buttonEnabled = false, .hint = QString()};
    const QString count = QString::number(numInvites);
    return {.visible = true,
            .text = count,
            .buttonEnabled = true,
            .hint = numInvites == 1 ? LF_TradStr(QStringLiteral("You have a new invite"))
                                    : LF_TradStrArgs(QStringLiteral("You have @1 new invites"), {count})};
}
