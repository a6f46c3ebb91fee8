#pragma once
// Direct SQL on a database file of the program, bypassing TDBUser: to set up and inspect what
// TDBUser cannot.

#include "foundation/sqlcipher_connection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>

// The program's fixed database pass phrase, written out here on purpose: files made by any build
// must open with exactly this text.
inline const QByteArray kProgramDatabaseKey = QStringLiteral(u"&Ouw\u00A547k#T").toUtf8();

// Direct access to a database file, bypassing TDBUser.
class RawDatabase {
public:
    explicit RawDatabase(const QString& file, const QByteArray& key = kProgramDatabaseKey, bool create = false) {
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
