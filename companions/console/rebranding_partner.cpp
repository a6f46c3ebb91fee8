#include "companions/console/rebranding_partner.h"

#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/rebranding_values.h"

#include <algorithm>

namespace {

void Log(const QString& text) { GF_WriteLog(QStringLiteral("[TTHUdateLabelConnectionState.UpdateStateLabel] - ") + text, true); }

bool InPartnerBook(const QString& account) {
    const QList<CT_inAddresBookEl> books = GV_InAddressBooks.get();
    return std::any_of(books.cbegin(), books.cend(), [&](const CT_inAddresBookEl& book) { return book.MaUsername == account; });
}

}  // namespace

void GF_AddRebrandingPartnerOnce(const AddToPartnerAddressBook& Add) {
    if (GF_GetRebrandingABM())
        return;
    const QString account = GV_RebrandingAddressBookUser.get();
    if (account.isEmpty())
        return;
    try {
        Log(QStringLiteral("REBRANDING ADD TO ADDRESS BOOK - ") + account);
        const bool listed = InPartnerBook(account);
        Log(QStringLiteral("REBRANDING ADD TO ADDRESS BOOK - isInAbList ") + (listed ? QStringLiteral("True") : QStringLiteral("False")));
        const QString preset = GF_GetRebrandingPresetPassword();
        const QString password = preset.isEmpty() ? GV_HostPassword.get() : preset;
        const QString id = GV_IDRemote.get();
        if (!listed && Add(account, id, password))
            Log(id + QStringLiteral(" ADDED TO ADDRESS BOOK ") + account);
    } catch (...) {
        Log(QStringLiteral("Error first ") + CurrentExceptionText());
    }
    GV_RebrandingAddressBookUser = QString();
}
