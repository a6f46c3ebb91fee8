#include "foundation/group_class.h"

#include <algorithm>

namespace {

template <typename Member>
void addOnce(std::vector<Member*>& list, Member* member) {
    if (member != nullptr && std::find(list.begin(), list.end(), member) == list.end())
        list.push_back(member);
}

template <typename Member>
void removeMember(std::vector<Member*>& list, Member* member) {
    list.erase(std::remove(list.begin(), list.end(), member), list.end());
}

}  // namespace

void TGroup::addComputer(TComputer* computer) { addOnce(_computers, computer); }
void TGroup::addUser(TUser* user) { addOnce(_users, user); }
void TGroup::deleteComputer(TComputer* computer) { removeMember(_computers, computer); }
void TGroup::deleteUser(TUser* user) { removeMember(_users, user); }
