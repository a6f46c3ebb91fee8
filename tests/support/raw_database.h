#pragma once
// Direct SQL on a database file of the program, bypassing TDBUser: to set up and inspect what
// TDBUser cannot.

#include "foundation/database_key.h"
#include "foundation/sqlcipher_connection.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <chrono>

// The fixed pass phrase of the databases earlier versions wrote, written out here on purpose:
// files made by those builds must still open after the upgrade.
inline const QByteArray kEarlierDatabaseKey = QStringLiteral(u"&Ouw\u00A547k#T").toUtf8();

// The pass phrase the program uses for a database file: that of its folder.
inline QByteArray ProgramDatabaseKey(const QString& file) {
    QString reason;
    return DatabaseKey::forFolder(QFileInfo(file).absolutePath(), reason);
}

// Direct access to a database file, bypassing TDBUser; by default with the program's pass phrase
// for its folder.
class RawDatabase {
public:
    explicit RawDatabase(const QString& file) : RawDatabase(file, ProgramDatabaseKey(file)) {}
    RawDatabase(const QString& file, const QByteArray& key, bool create = false) {
        FConnection.open(file, {create, key, std::chrono::milliseconds(5000)});
    }
    void Execute(const QString& sql) { FConnection.execute(sql); }
    // Every row as its columns joined by "|" (a null written "<null>").
    QStringList Rows(const QString& sql) {
        SqlCipherQuery query(FConnection, sql);
        QStringList rows;
        while (query.next()) {
            QStringList columns;
            for (int i = 0; i < query.columnCount(); ++i)
                columns.append(query.isNullAt(i) ? QStringLiteral("<null>") : query.textAt(i));
            rows.append(columns.join('|'));
        }
        return rows;
    }
    QString Value(const QString& sql) { return Rows(sql).value(0); }
    // Column names of a table, in order.
    QStringList Columns(const QString& table) {
        SqlCipherQuery query(FConnection, "PRAGMA table_info(" + table + ")");
        QStringList names;
        while (query.next())
            names.append(query.text("name"));
        return names;
    }
    SqlCipherConnection& Connection() { return FConnection; }

private:
    SqlCipherConnection FConnection;
};
