#include "foundation/user_class.h"

TUser::TUser(TUserFields fields)
    : _id(std::move(fields.id)),
      _username(std::move(fields.username)),
      _email(std::move(fields.email)),
      _firstname(std::move(fields.firstname)),
      _lastname(std::move(fields.lastname)),
      _password(std::move(fields.password)),
      _role(std::move(fields.role)),
      _status(std::move(fields.status)) {}

void TUser::addGroup(const QString& Guid) {
    if (!_groups.contains(Guid))
        _groups.append(Guid);
}

void TUser::deleteGroup(const QString& Guid) {
    _groups.removeOne(Guid);
}
