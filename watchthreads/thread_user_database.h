#pragma once
// A notification thread's own connection to the user database: opened on first need, once the
// user's data are known, without creating tables; a failed open is forgotten so that the next pass
// tries again. Confined to the thread that owns it.

#include <memory>

class TDBUser;

class ThreadUserDatabase {
public:
    ThreadUserDatabase();
    ~ThreadUserDatabase();
    ThreadUserDatabase(const ThreadUserDatabase&) = delete;
    ThreadUserDatabase& operator=(const ThreadUserDatabase&) = delete;

    // The open connection, or null while the user data are not ready or the database does not open.
    TDBUser* Open();
    void Close();

private:
    std::unique_ptr<TDBUser> FConnection;
};
