#pragma once
// A user of the older address-book model, with the groups they belong to.

#include "foundation/data_accessors.h"

#include <QString>
#include <QStringList>

struct TUserFields {
    QString id;
    QString username;
    QString email;
    QString firstname;
    QString lastname;
    QString password;
    QString role;
    QString status = QStringLiteral("0");
};

class TUser {
public:
    TUser() : TUser(TUserFields{}) {}
    explicit TUser(TUserFields fields);

    ZR_ACCESSOR_PAIR(QString, Id, _id)
    ZR_ACCESSOR_PAIR(QString, UserName, _username)
    ZR_ACCESSOR_PAIR(QString, Email, _email)
    ZR_ACCESSOR_PAIR(QString, FirstName, _firstname)
    ZR_ACCESSOR_PAIR(QString, Lastname, _lastname)
    ZR_ACCESSOR_PAIR(QString, Password, _password)
    ZR_ACCESSOR_PAIR(QString, Role, _role)
    ZR_ACCESSOR_PAIR(QString, Status, _status)
    ZR_ACCESSOR_PAIR(QString, Level, _level)
    const QStringList& getGroups() const { return _groups; }

    // Appends the group's identifier unless it is already there.
    void addGroup(const QString& Guid);
    // Removes the identifier when present.
    void deleteGroup(const QString& Guid);

private:
    QString _id;
    QString _username;
    QString _email;
    QString _firstname;
    QString _lastname;
    QString _password;
    QString _role;
    QString _status;
    QString _level = QStringLiteral("3");
    QStringList _groups;
};
