#include "server/identity_stores.h"

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/session_desktop_tests.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

namespace {

// Asks the system once: the answer does not change while the program runs.
bool ProgramServesRemoteSession() {
    static const bool remote = IsRemoteSession();
    return remote;
}

bool OnMainThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application == nullptr || QThread::currentThread() == application->thread();
}

QString WithSeparator(const QString& folder) {
    return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

QString ProgramFolder() {
    const QString configured = GV_ProgramFilesPath.get();
    return WithSeparator(configured.isEmpty() ? QCoreApplication::applicationDirPath() : configured);
}

// A connection of the calling thread's own to the database file `shared` uses; null when there
// is no such database or it cannot be opened (logged).
std::unique_ptr<TDBUser> OwnConnectionLike(const TDBUser* shared) {
    if (shared == nullptr)
        return nullptr;
    auto own = std::make_unique<TDBUser>(shared->_pathDB);
    const QString error = own->ConnectDBNoCreate();
    if (!error.isEmpty()) {
        GF_WriteLog(QStringLiteral("[IdentityStores.forCallingThread] ") + error, true);
        return nullptr;
    }
    return own;
}

}  // namespace

struct IdentityStores::OwnConnections {
    std::unique_ptr<TDBUser> Machine;
    std::unique_ptr<TDBUser> User;
};

IdentityStores::IdentityStores(TDBUser* Machine, TDBUser* User, Placement Where, QString ProgramFolder)
    : FMachine(Machine), FUser(User), FWhere(Where), FProgramFolder(WithSeparator(ProgramFolder)) {}

IdentityStores::~IdentityStores() = default;
IdentityStores::IdentityStores(IdentityStores&&) noexcept = default;
IdentityStores& IdentityStores::operator=(IdentityStores&&) noexcept = default;

IdentityStores IdentityStores::forCallingThread() {
    const Placement where{.MultiUser = GV_MultiUser.load(), .RemoteSession = ProgramServesRemoteSession()};
    TDBUser* machine = GV_SystemDB.load();
    TDBUser* user = GV_UserDB.load();
    if (OnMainThread())
        return IdentityStores(machine, user, where, ProgramFolder());
    auto own = std::make_unique<OwnConnections>();
    own->Machine = OwnConnectionLike(machine);
    own->User = user == machine ? nullptr : OwnConnectionLike(user);
    TDBUser* ownUser = user == machine ? own->Machine.get() : own->User.get();
    IdentityStores stores(own->Machine.get(), ownUser, where, ProgramFolder());
    stores.FOwn = std::move(own);
    return stores;
}

TDBUser* IdentityStores::sessionScoped() const { return multiUserRemoteSession() ? FUser : FMachine; }

TDBUser* IdentityStores::multiUserScoped() const { return FWhere.MultiUser ? FUser : FMachine; }

QString ReadConfigText(TDBUser* Store, const QString& Key) {
    return Store != nullptr ? Store->GetConfigValueS(Key) : QString();
}

bool StoreConfigText(TDBUser* Store, const QString& Key, const QString& Value) {
    if (Store == nullptr) {
        GF_WriteLog(QStringLiteral("[IdentityStores] no database to store ") + Key, true);
        return false;
    }
    return Store->SetConfigValue(Key, Value, 0);
}
