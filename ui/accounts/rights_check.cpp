#include "ui/accounts/rights_check.h"

#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "server/model_functions.h"
#include "server/rest_thread.h"
#include "ui/accounts/saved_accounts.h"
#include "ui/accounts/stack_trace.h"

#include <QApplication>

namespace {

// The worker's record carries only the seven fields it was handed; the names the login brought
// stay, so that the labels do not lose them at each check.
CT_TOperatorInfo WithNames(CT_TOperatorInfo Checked, const CT_TOperatorInfo& Before) {
    for (auto [name, previous] : {std::pair{&Checked.ma_username, &Before.ma_username},
                                  std::pair{&Checked.firstname, &Before.firstname},
                                  std::pair{&Checked.lastname, &Before.lastname},
                                  std::pair{&Checked.username, &Before.username}})
        if (name->isEmpty())
            *name = *previous;
    return Checked;
}

std::optional<CT_TOperatorInfo> CheckAtWebService(const CT_TOperatorInfo& Session) {
    TRestThread rights(oControllUserRights);
    rights.set_OperatorInfo(MF_CopyOperatorInfo(Session));
    rights.setTempCurrentMA(TempCurrentMA());
    // The cached token spares a new login, which an account with a second factor could not
    // pass without asking for the code.
    rights.SetTokenRestApiInfo(GV_TokenRestApiInfo.get());
    rights.Start();
    rights.WaitWithoutBlockingApp();
    if (!rights.get_result())
        return std::nullopt;
    return rights.get_OperatorInfo();
}

}  // namespace

void ControlSessionToken() { ControlSessionToken(CheckAtWebService); }

void ControlSessionToken(const RightsCheckRun& Run) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();
    try {
        const CT_TOperatorInfo before = GV_OperatorInfo.get();
        if (const std::optional<CT_TOperatorInfo> checked = Run(before))
            GV_OperatorInfo = WithNames(*checked, before);
        else
            GV_OperatorInfo.update([](CT_TOperatorInfo& session) { session.Reset(); });
    } catch (...) {
        GF_WriteLog(QStringLiteral("ControlSessionToken error Message:") + CurrentExceptionText(), false);
        GF_WriteLog(QStringLiteral("ControlSessionToken error StackTrace: ") + CurrentStackTrace(), false);
    }
    QApplication::restoreOverrideCursor();
}
