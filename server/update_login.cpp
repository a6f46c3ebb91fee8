#include "server/update_login.h"

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/string_encryption.h"
#include "foundation/string_utils.h"
#include "server/remote_main_form.h"

OperatorAccount GetCurrentMasterAccount(const CurrentAccountSources& sources) {
    QString joined = sources.tempCurrentMA;
    if (joined.isEmpty() && sources.userDB)
        joined = sources.userDB->GetConfigValueS(QStringLiteral("CurrentMA"));
    OperatorAccount account;
    if (!joined.isEmpty()) {
        const QString bar = QStringLiteral("|");
        account.user = GetDelimitedField(joined, bar, 0);
        account.password = DecryptWithMachineKey(GetDelimitedField(joined, bar, 1));
        if (sources.machineDB && !account.user.isEmpty())
            account.token = sources.machineDB->GetToken(account.user, QStringLiteral("S"));
    }
    GV_OperatorUser = account.user;
    return account;
}

void UpdateLogin(IRemoteMainForm& hub, const CurrentAccountSources& sources) {
    GV_OperatorUser = QString();
    GV_OperatorInfo.update([](CT_TOperatorInfo& info) { info.sToken.clear(); });
    const OperatorAccount account = GetCurrentMasterAccount(sources);
    hub.SendToSocketServer(UpdateLogin1Frame(CurrentLoginFacts(QString(), account)));
}

QString LoginFrameForConnect(const QString& userName, const CurrentAccountSources& sources) {
    try {
        return CrateJoinMessageStr(CurrentLoginFacts(userName, GetCurrentMasterAccount(sources)));
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.CrateJoinMessageStr] JSON EX :") + QString::fromUtf8(e.what()), true);
        return {};
    }
}
