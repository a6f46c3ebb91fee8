#pragma once
// A thin RAII layer over the SQLCipher C API: one connection to one encrypted database file and
// its prepared statements. Used only inside TDBUser, which holds every SQL statement of the
// program. Failures throw SqlCipherError; TDBUser catches them in each of its operations.
// A connection and its statements belong to one thread at a time.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

// A database failure: the engine's primary result code and its message.
class SqlCipherError : public std::runtime_error {
public:
    SqlCipherError(int code, const QString& message);
    // A failure of a file operation around the database (creating, renaming).
    static SqlCipherError fileError(const QString& message);
    int code() const { return FCode; }
    QString message() const { return QString::fromUtf8(what()); }
    // The file is encrypted under another key, is no database at all, or is a damaged one.
    bool isNotADatabase() const;
    // Another connection holds the file locked beyond the busy timeout.
    bool isBusy() const;

private:
    int FCode;
};

class SqlCipherConnection {
public:
    SqlCipherConnection() = default;
    ~SqlCipherConnection() { close(); }
    SqlCipherConnection(const SqlCipherConnection&) = delete;
    SqlCipherConnection& operator=(const SqlCipherConnection&) = delete;

    struct OpenOptions {
        bool create = true;                            // create a missing file
        QByteArray key;                                // pass phrase; empty opens without encryption
        std::chrono::milliseconds busyTimeout{10000};  // how long a statement waits for a locked file
    };

    // Opens the file, applies the key, locking mode NORMAL and synchronous mode FULL, and reads
    // the schema once so that a wrong key or a file that is no database fails here
    // (SqlCipherError::isNotADatabase) rather than at the first statement. Closes what was open.
    void open(const QString& path, const OpenOptions& options);
    void close();
    bool isOpen() const { return FHandle != nullptr; }

    // Runs one or more statements without parameters or results (schema, transactions).
    void execute(const QString& sql);

private:
    friend class SqlCipherQuery;
    sqlite3* FHandle = nullptr;
};

// One prepared statement. Parameters are bound by name (":key"); columns are read by name; both
// without regard to case.
class SqlCipherQuery {
public:
    SqlCipherQuery(SqlCipherConnection& connection, const QString& sql);
    ~SqlCipherQuery();
    SqlCipherQuery(const SqlCipherQuery&) = delete;
    SqlCipherQuery& operator=(const SqlCipherQuery&) = delete;

    // Names match without regard to case, and every parameter of that name takes the value. Texts
    // keep every Unicode character. A parameter the statement does not have is an error.
    SqlCipherQuery& bind(const char* name, const QString& value);
    SqlCipherQuery& bind(const char* name, double value);
    SqlCipherQuery& bind(const char* name, qint64 value);
    SqlCipherQuery& bind(const char* name, int value) { return bind(name, static_cast<qint64>(value)); }
    SqlCipherQuery& bindBlob(const char* name, const QByteArray& value);
    SqlCipherQuery& bindNull(const char* name);

    // Steps to the next row; false when there is none.
    bool next();
    // Runs the statement to its end.
    void execute();
    // Back to the start, keeping the bound values, so that one statement runs for many sets.
    void reset();

    // Column values of the current row; a null reads as empty text, 0 or empty bytes.
    QString text(const char* column) const;
    double real(const char* column) const;
    qint64 integer(const char* column) const;
    QByteArray blob(const char* column) const;
    bool isNull(const char* column) const;
    // By position, for statements whose columns have no fixed names.
    int columnCount() const;
    QString textAt(int index) const;
    bool isNullAt(int index) const;

private:
    template <class BindOne>
    void bindEach(const char* name, BindOne bindOne);
    int columnIndex(const char* column) const;
    int checkedIndex(int index) const;
    [[noreturn]] void fail(int code) const;

    sqlite3* FHandle;
    sqlite3_stmt* FStatement = nullptr;
};
