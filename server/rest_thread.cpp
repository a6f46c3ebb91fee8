#include "server/rest_thread.h"

#include "foundation/exception_text.h"
#include "foundation/program_log.h"
#include "server/web_api_bases.h"

#include <QEventLoop>

GuardedValue<MarketingMessagesSnapshot> GV_MarketingMessages{std::make_shared<const std::vector<TMarketingMessages>>()};

TRestThread::TRestThread(CT_TThreadOperation Operation) : _operation(Operation) {}

// The task group waits for the operation's thread (its last member).
TRestThread::~TRestThread() = default;

void TRestThread::Start() {
    std::call_once(FStarted, [this] {
        FThread.Launch([this](std::stop_token) { Execute(); });
        FLaunched = true;
    });
}

// The worker's end quits the loop (NotifyWaiter, under the same lock as the look here), so no
// timer looks again. A loop left early (another quit of the thread's) loops once more.
void TRestThread::WaitWithoutBlockingApp() {
    if (!FLaunched)
        return;
    while (!Is_terminated()) {
        QEventLoop loop;
        {
            std::lock_guard lock(FWaiterLock);
            if (Is_terminated())
                return;
            FWaiter = &loop;
        }
        loop.exec();
        std::lock_guard lock(FWaiterLock);
        FWaiter = nullptr;
    }
}

void TRestThread::NotifyWaiter() {
    std::lock_guard lock(FWaiterLock);
    if (FWaiter)
        QMetaObject::invokeMethod(FWaiter, &QEventLoop::quit, Qt::QueuedConnection);
}

void TRestThread::Execute() {
    bool result = false;
    try {
        // Made and freed on this thread, and with it the network access manager it sends with.
        TRestFunctions2_0 rest;
        result = RunOperation(rest);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TRestThread.Execute] EX ") + CurrentExceptionText(), true);
    }
    _bResult = result;
    _bTerminated.store(true, std::memory_order_release);
    NotifyWaiter();
}

bool TRestThread::RunOperation(TRestFunctions2_0& rest) {
    const OperationRow& row = Row(_operation);
    if (row.base == Base::Api || row.base == Base::ApiChecked) {
        const QString base = _rest_gateway_ip.isEmpty() ? WebApiBase() : _rest_gateway_ip;
        if (row.base == Base::ApiChecked && base.isEmpty())
            return false;
        rest.SetHostURL(base);
    } else if (row.base == Base::Account) {
        rest.SetHostURL(WebApiAccountBase());
    }
    try {
        return (this->*row.run)(rest);
    } catch (const std::exception& error) {
        ReportException(rest, row.onException, QString::fromUtf8(error.what()));
        return false;
    }
}

void TRestThread::ReportException(TRestFunctions2_0& rest, OnException where, const QString& message) {
    GF_WriteLog(QStringLiteral("[TRestThread.Execute] EX ") + message, true);
    switch (where) {
    case OnException::Nothing: return;
    case OnException::ExceptInErrors:
        _errID = QStringLiteral("EXCEPT");
        _errDes = message;
        return;
    case OnException::ExInErrors:
        _errID = QStringLiteral("EX");
        _errDes = message;
        return;
    case OnException::MessageInMsgErr: _msg_err = message; return;
    case OnException::MessageInRequest:
        rest.setErrDescr(message);
        CopyFailureFields(rest);
        return;
    }
}

void TRestThread::CopyFailureFields(const TRestFunctions2_0& rest) {
    _errID = rest.getErrID();
    _errDes = rest.getErrDescr();
}

bool TRestThread::StatusTextOnFailure(const TRestFunctions2_0& rest, bool succeeded) {
    if (!succeeded)
        _msg_err = rest.GetStatusDescription();
    return succeeded;
}

const TRestThread::OperationRow& TRestThread::Row(CT_TThreadOperation operation) {
    using T = TRestThread;
    using E = OnException;
    // One row per operation, in the order of CT_TThreadOperation.
    static const OperationRow kRows[] = {
        {Base::ApiChecked, E::ExceptInErrors, &T::opGetID},
        {Base::ApiChecked, E::ExInErrors, &T::opControlconnecthost},
        {Base::Token, E::Nothing, &T::opSetNoteForSession},
        {Base::ApiChecked, E::ExceptInErrors, &T::opWhereIsHost},
        {Base::ApiChecked, E::ExceptInErrors, &T::opGetCoturn},
        {Base::ApiChecked, E::ExceptInErrors, &T::opGetLastVersion},
        {Base::ApiChecked, E::ExceptInErrors, &T::opWhois},
        {Base::Token, E::Nothing, &T::opControllUserRights},
        {Base::Api, E::MessageInMsgErr, &T::opIsClientAccountExist},
        {Base::Token, E::Nothing, &T::opGetGroupsDetail},
        {Base::Token, E::Nothing, &T::opGetGroups},
        {Base::Token, E::Nothing, &T::opGetComputersInGroup},
        {Base::Token, E::Nothing, &T::opGetFilteredComputers},
        {Base::ApiChecked, E::Nothing, &T::opControlDisconnectHost},
        {Base::ApiChecked, E::ExceptInErrors, &T::opUpdateHost},
        {Base::None, E::Nothing, &T::opNothing},  // oDownloadUpdate: the update worker's
        {Base::None, E::Nothing, &T::opNothing},  // oUnzipUpdater: the update worker's
        {Base::Api, E::MessageInMsgErr, &T::opGetMarketingMessageList},
        {Base::None, E::Nothing, &T::opNothing},  // oGetGroupsDesktopView
        {Base::Api, E::MessageInMsgErr, &T::opRequestEnableMFA},
        {Base::Api, E::MessageInMsgErr, &T::opEnableMFA},
        {Base::Api, E::MessageInMsgErr, &T::opDisableMFA},
        {Base::Api, E::MessageInMsgErr, &T::opOtpTokenMFA},
        {Base::Account, E::MessageInRequest, &T::opTestLogin},
        {Base::None, E::Nothing, &T::opNothing},  // oGetGroupsComputersList
        {Base::Account, E::MessageInRequest, &T::opGetOTP},
        {Base::Account, E::Nothing, &T::opGetUserOPT_Code},
        {Base::Account, E::Nothing, &T::opGetHostInHistoryStatus},
        {Base::Account, E::ExceptInErrors, &T::opReportLogError},
        {Base::Api, E::Nothing, &T::opGetCoturnURLs},
        {Base::Token, E::Nothing, &T::opGetGroups2},
        {Base::ApiChecked, E::ExInErrors, &T::opSetStats},
        {Base::ApiChecked, E::ExInErrors, &T::opEndStat},
        {Base::Api, E::MessageInMsgErr, &T::opOtpTokenMFALogin},
    };
    static_assert(std::size(kRows) == size_t(oOtpTokenMFALogin) + 1, "one row per operation");
    static const OperationRow kUnknown{Base::None, E::Nothing, &T::opNothing};
    return size_t(operation) < std::size(kRows) ? kRows[operation] : kUnknown;
}
