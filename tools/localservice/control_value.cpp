#include "tools/localservice/control_value.h"

#include "foundation/implementer_constants.h"
#include "foundation/text_digests.h"

QString SignallingControlValue(const QString& password) {
    const auto& salt = ImplementerConstants::kSignallingControlSalt;
    return GetSHA256Hex(password + QString::fromLatin1(salt.data(), qsizetype(salt.size()))).toLower();
}
