#include "foundation/sqlcipher_connection.h"

// Debian's pkg-config file does not define it, and without it the key functions are not declared.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <cstring>

namespace {

QString ErrorText(sqlite3* handle, int code) {
    if (handle)
        return QString::fromUtf8(sqlite3_errmsg(handle));
    return QString::fromUtf8(sqlite3_errstr(code));
}

}  // namespace

SqlCipherError::SqlCipherError(int code, const QString& message)
    : std::runtime_error(message.toStdString()), FCode(code & 0xFF) {}

SqlCipherError SqlCipherError::fileError(const QString& message) { return SqlCipherError(SQLITE_IOERR, message); }

bool SqlCipherError::isNotADatabase() const { return FCode == SQLITE_NOTADB || FCode == SQLITE_CORRUPT; }

bool SqlCipherError::isBusy() const { return FCode == SQLITE_BUSY || FCode == SQLITE_LOCKED; }

void SqlCipherConnection::open(const QString& path, const OpenOptions& options) {
    close();
    const int flags = SQLITE_OPEN_READWRITE | (options.create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    sqlite3* handle = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &handle, flags, nullptr);
    if (opened != SQLITE_OK) {
        const SqlCipherError error(opened, ErrorText(handle, opened));
        sqlite3_close(handle);
        throw error;
    }
    FHandle = handle;
    try {
        sqlite3_extended_result_codes(FHandle, 0);
        sqlite3_busy_timeout(FHandle, static_cast<int>(options.busyTimeout.count()));
        if (!options.key.isEmpty()) {
            const int keyed = sqlite3_key(FHandle, options.key.constData(), static_cast<int>(options.key.size()));
            if (keyed != SQLITE_OK)
                throw SqlCipherError(keyed, ErrorText(FHandle, keyed));
        }
        execute(QStringLiteral("PRAGMA locking_mode = NORMAL; PRAGMA synchronous = FULL;"));
        // The first read of the schema decrypts page 1: a wrong key fails here.
        SqlCipherQuery check(*this, QStringLiteral("SELECT count(*) AS N FROM sqlite_master"));
        check.next();
    } catch (...) {
        close();
        throw;
    }
}

void SqlCipherConnection::close() {
    if (!FHandle)
        return;
    sqlite3_close_v2(FHandle);
    FHandle = nullptr;
}

void SqlCipherConnection::execute(const QString& sql) {
    if (!FHandle)
        throw SqlCipherError(SQLITE_MISUSE, QStringLiteral("the database is not open"));
    char* message = nullptr;
    const int result = sqlite3_exec(FHandle, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (result != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : ErrorText(FHandle, result);
        sqlite3_free(message);
        throw SqlCipherError(result, text);
    }
}

SqlCipherQuery::SqlCipherQuery(SqlCipherConnection& connection, const QString& sql) : FHandle(connection.FHandle) {
    if (!FHandle)
        throw SqlCipherError(SQLITE_MISUSE, QStringLiteral("the database is not open"));
    const QByteArray text = sql.toUtf8();
    const int prepared = sqlite3_prepare_v2(FHandle, text.constData(), static_cast<int>(text.size()), &FStatement, nullptr);
    if (prepared != SQLITE_OK)
        fail(prepared);
}

SqlCipherQuery::~SqlCipherQuery() { sqlite3_finalize(FStatement); }

void SqlCipherQuery::fail(int code) const { throw SqlCipherError(code, ErrorText(FHandle, code)); }

// Every parameter whose name matches without regard to case: one statement may spell a value
// ":Host" in one place and ":host" in another, and both take it.
template <class BindOne>
void SqlCipherQuery::bindEach(const char* name, BindOne bindOne) {
    bool found = false;
    const int count = sqlite3_bind_parameter_count(FStatement);
    for (int index = 1; index <= count; ++index) {
        const char* parameter = sqlite3_bind_parameter_name(FStatement, index);
        if (!parameter || sqlite3_stricmp(parameter, name) != 0)
            continue;
        found = true;
        const int result = bindOne(index);
        if (result != SQLITE_OK)
            fail(result);
    }
    if (!found)
        throw SqlCipherError(SQLITE_RANGE, QStringLiteral("no parameter %1").arg(QLatin1String(name)));
}

SqlCipherQuery& SqlCipherQuery::bind(const char* name, const QString& value) {
    // UTF-16 in native byte order, as QString holds it: no character is lost on the way.
    bindEach(name, [&](int index) {
        return sqlite3_bind_text16(FStatement, index, value.utf16(), static_cast<int>(value.size() * sizeof(char16_t)),
                                   SQLITE_TRANSIENT);
    });
    return *this;
}

SqlCipherQuery& SqlCipherQuery::bind(const char* name, double value) {
    bindEach(name, [&](int index) { return sqlite3_bind_double(FStatement, index, value); });
    return *this;
}

SqlCipherQuery& SqlCipherQuery::bind(const char* name, qint64 value) {
    bindEach(name, [&](int index) { return sqlite3_bind_int64(FStatement, index, value); });
    return *this;
}

SqlCipherQuery& SqlCipherQuery::bindBlob(const char* name, const QByteArray& value) {
    bindEach(name, [&](int index) {
        return sqlite3_bind_blob(FStatement, index, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
    return *this;
}

SqlCipherQuery& SqlCipherQuery::bindNull(const char* name) {
    bindEach(name, [&](int index) { return sqlite3_bind_null(FStatement, index); });
    return *this;
}

bool SqlCipherQuery::next() {
    const int result = sqlite3_step(FStatement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    fail(result);
}

void SqlCipherQuery::execute() {
    while (next()) {
    }
}

void SqlCipherQuery::reset() {
    sqlite3_reset(FStatement);  // its result repeats the last step's error, already reported
}

int SqlCipherQuery::columnIndex(const char* column) const {
    const int count = sqlite3_column_count(FStatement);
    for (int i = 0; i < count; ++i) {
        if (sqlite3_stricmp(sqlite3_column_name(FStatement, i), column) == 0)
            return i;
    }
    throw SqlCipherError(SQLITE_RANGE, QStringLiteral("no column %1").arg(QLatin1String(column)));
}

int SqlCipherQuery::checkedIndex(int index) const {
    if (index < 0 || index >= sqlite3_column_count(FStatement))
        throw SqlCipherError(SQLITE_RANGE, QStringLiteral("no column %1").arg(index));
    return index;
}

int SqlCipherQuery::columnCount() const { return sqlite3_column_count(FStatement); }

QString SqlCipherQuery::text(const char* column) const { return textAt(columnIndex(column)); }

bool SqlCipherQuery::isNullAt(int index) const {
    return sqlite3_column_type(FStatement, checkedIndex(index)) == SQLITE_NULL;
}

QString SqlCipherQuery::textAt(int index) const {
    checkedIndex(index);
    const auto* data = static_cast<const char16_t*>(sqlite3_column_text16(FStatement, index));
    if (!data)
        return {};
    const int bytes = sqlite3_column_bytes16(FStatement, index);
    return QString::fromUtf16(data, bytes / 2);
}

double SqlCipherQuery::real(const char* column) const { return sqlite3_column_double(FStatement, columnIndex(column)); }

qint64 SqlCipherQuery::integer(const char* column) const {
    return sqlite3_column_int64(FStatement, columnIndex(column));
}

QByteArray SqlCipherQuery::blob(const char* column) const {
    const int index = columnIndex(column);
    const void* data = sqlite3_column_blob(FStatement, index);
    return data ? QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(FStatement, index)) : QByteArray();
}

bool SqlCipherQuery::isNull(const char* column) const { return isNullAt(columnIndex(column)); }
