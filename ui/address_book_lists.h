#pragma once
// The main window's lists of address-book groups and computers, each with a look-up by
// identifier: the whole identifier compared case-sensitively, in list order, the first match
// winning; none when the list holds no such entry.

#include "foundation/computer_class_2_0.h"
#include "foundation/group_class.h"
#include "foundation/group_class_2_0.h"

#include <QString>
#include <vector>

template <class Item, auto Key>
class TFindableList : public std::vector<Item> {
public:
    using std::vector<Item>::vector;

    Item* Find(const QString& identifier) {
        for (Item& item : *this)
            if (Key(item) == identifier)
                return &item;
        return nullptr;
    }
    const Item* Find(const QString& identifier) const { return const_cast<TFindableList*>(this)->Find(identifier); }
};

namespace AddressBookKeys {
inline QString GroupId(const TGroup& group) { return group.getID(); }
inline QString Group2_0Id(const TGroup2_0& group) { return group.id_group; }
inline QString Computer2_0Id(const TComputer2_0& computer) { return computer.id_computer; }
}  // namespace AddressBookKeys

// Groups of the older address-book model, by their id.
using TRemoteGroupList = TFindableList<TGroup, AddressBookKeys::GroupId>;
using TRemoteGroupList2_0 = TFindableList<TGroup2_0, AddressBookKeys::Group2_0Id>;
using TRemoteComputerList2_0 = TFindableList<TComputer2_0, AddressBookKeys::Computer2_0Id>;
