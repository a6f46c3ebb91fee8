#include "foundation/db_user_cleanup_thread.h"

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "platform/clock.h"

TTHClearOldSqlLiteDbData::TTHClearOldSqlLiteDbData() {
    FThread.Launch([this](const std::stop_token& stop) { Execute(stop); });
}

TTHClearOldSqlLiteDbData::~TTHClearOldSqlLiteDbData() {
    Stop();
    FThread.StopAndWait();
}

void TTHClearOldSqlLiteDbData::Stop() { _TerminateThread = true; }

bool TTHClearOldSqlLiteDbData::WaitFor(std::chrono::milliseconds limit) {
    std::unique_lock lock(FFinishedLock);
    return FFinishedChanged.wait_for(lock, limit, [this] { return FFinished; });
}

bool TTHClearOldSqlLiteDbData::Finished() const {
    std::lock_guard lock(FFinishedLock);
    return FFinished;
}

void TTHClearOldSqlLiteDbData::MarkFinished() {
    {
        std::lock_guard lock(FFinishedLock);
        FFinished = true;
    }
    FFinishedChanged.notify_all();
}

bool TTHClearOldSqlLiteDbData::StopRequested(const std::stop_token& stop) const {
    return _TerminateThread.load() || stop.stop_requested();
}

void TTHClearOldSqlLiteDbData::Execute(const std::stop_token& stop) {
    GF_WriteLog(QStringLiteral("[TTHClearOldSqlLiteDbData.Execute] Start "), false);
    try {
        while (!StopRequested(stop)) {
            WaitBeforeCleanUp(stop);
            if (StopRequested(stop))
                break;
            if (GV_UserInfoSet.load() && OpenDatabase())
                ClearOldSqlLiteDbData();
        }
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[TTHClearOldSqlLiteDbData.Execute] EX ") + QString::fromUtf8(error.what()), true);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TTHClearOldSqlLiteDbData.Execute] EX unknown error"), true);
    }
    CloseDatabase();
    GF_WriteLog(QStringLiteral("[TTHClearOldSqlLiteDbData.Execute] end"), false);
    MarkFinished();
}

void TTHClearOldSqlLiteDbData::WaitBeforeCleanUp(const std::stop_token& stop) {
    const auto started = Clock::now();
    ++FWaitsStarted;
    while (Clock::now() - started < CleanUpWait && !StopRequested(stop))
        Clock::sleepFor(WaitStep);
}

bool TTHClearOldSqlLiteDbData::OpenDatabase() {
    if (!_DBConn) {
        auto database = std::make_unique<TDBUser>(GV_UserFolder.get());
        if (database->ConnectDBNoCreate().isEmpty())
            _DBConn = std::move(database);
    }
    return _DBConn != nullptr;
}

// Both deletes log their own failures; the clean-up counts as done either way, so that a
// database without its tables is not tried every 5 minutes for the rest of the run.
void TTHClearOldSqlLiteDbData::ClearOldSqlLiteDbData() {
    try {
        _DBConn->DeleteOldHistoryRercord();
        GF_WriteLog(QStringLiteral("[TTHClearOldSqlLiteDbData.ClearOldSqlLiteDbData] DeleteOldHistoryRercord"), false);
        _DBConn->DeleteExpiredInvite();
        GF_WriteLog(QStringLiteral("[TTHClearOldSqlLiteDbData.ClearOldSqlLiteDbData] DeleteExpiredInvite"), false);
        _TerminateThread = true;
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[TTHClearOldSqlLiteDbData.ClearOldSqlLiteDbData] error raised, with message : ") +
                        QString::fromUtf8(error.what()),
                    false);
    }
}

void TTHClearOldSqlLiteDbData::CloseDatabase() {
    if (!_DBConn)
        return;
    _DBConn->Disconnect();
    _DBConn.reset();
}
