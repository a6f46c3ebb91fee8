#pragma once
// A partner's build puts this computer into the partner's address book once per run, the first
// time the signalling link is connected: unless the partner's build says not to, and unless the
// login answer already lists this computer in a book of that account. The account is forgotten
// once the step has run, whatever its outcome, so it runs at most once.
//
// Threads: the status thread.

#include <QString>
#include <functional>

// The window's AddHostToAddressBookFromRebranding (account, identifier, password): true when added.
using AddToPartnerAddressBook = std::function<bool(const QString& account, const QString& identifier, const QString& password)>;

void GF_AddRebrandingPartnerOnce(const AddToPartnerAddressBook& Add);
