#include "watchthreads/thread_user_database.h"

#include "foundation/db_user.h"
#include "foundation/global_vars.h"

ThreadUserDatabase::ThreadUserDatabase() = default;

ThreadUserDatabase::~ThreadUserDatabase() { Close(); }

TDBUser* ThreadUserDatabase::Open() {
    if (!GV_UserInfoSet.load())
        return nullptr;
    if (!FConnection) {
        auto connection = std::make_unique<TDBUser>(GV_UserFolder.get());
        if (connection->ConnectDBNoCreate().isEmpty())
            FConnection = std::move(connection);
    }
    return FConnection.get();
}

void ThreadUserDatabase::Close() {
    if (FConnection)
        FConnection->Disconnect();
    FConnection.reset();
}
