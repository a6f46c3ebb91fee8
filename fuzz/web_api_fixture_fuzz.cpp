// One text through every fixture reader of the local service (accounts, address books,
// promotions): each either refuses it or gives values that are strings, as the web API sends
// them; nothing may crash, recurse without bound or take a value of another type.

#include "tools/localservice/account_book.h"
#include "tools/localservice/address_book.h"
#include "tools/localservice/marketing_list.h"

#include <cstdint>
#include <cstdlib>

namespace {

void RequireStrings(const ordered_json& object) {
    for (const auto& [key, value] : object.items())
        if (!value.is_string())
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto accounts = ParseAccountsFixture(text))
        for (const ServiceAccount& account : *accounts)
            if (account.username.isEmpty() || account.password.isEmpty())
                std::abort();
    if (const auto groups = ParseAddressBookFixture(text)) {
        AddressBookStore store;
        store.set(*groups);
        for (const BookGroup& group : *groups) {
            RequireStrings(group.members);
            for (const ordered_json& computer : group.computers)
                RequireStrings(computer);
            if (store.groupsOf(group.owner).empty())
                std::abort();
            store.contains(group.owner, group.id());
        }
    }
    if (const auto messages = ParseMarketingFixture(text))
        for (const ordered_json& message : *messages)
            RequireStrings(message);
    return 0;
}
