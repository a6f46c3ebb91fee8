#pragma once
// What the address-book and history frames, their loading threads and the invitation dialog ask
// of the main window. The paging accessors and the identifier list are safe from any thread; the
// other operations run on the main thread.

#include "foundation/custom_types.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class QObject;

class IAddressBookRole {
public:
    virtual ~IAddressBookRole() = default;

    // Paging of the address-book cards: index of the first card shown and cards per step. Any thread.
    virtual void SetGroupIndex(int32_t aValue) = 0;
    virtual int32_t GetGroupIndex() const = 0;
    virtual void SetGroupOffSet(int32_t aValue) = 0;
    virtual int32_t GetGroupOffSet() const = 0;
    virtual void SetComputerIndex(int32_t value) = 0;
    virtual int32_t GetComputerIndex() const = 0;
    virtual void SetComputerOffSet(int32_t value) = 0;
    virtual int32_t GetComputerOffSet() const = 0;

    // Starts an outgoing connection; Hashed_password "1" when Pwd is already a digest; sender
    // "TFRHistory", "INVITE" or empty; the last four only with "INVITE".
    virtual void ConnectToHost(const QString& HostId, const QString& Pwd, const QString& Hashed_password,
                               const QString& sender, const QString& AllowFileSharing,
                               const QString& AllowOnlyVieving, const QString& ShareClipboard,
                               const QString& NeedApprovation) = 0;
    // Takes the cached password of a host out of the last-password store; empty when none.
    virtual QString GetLastHostPwd(const QString& hostid) = 0;
    // Connects to an address-book computer by its id_computer.
    virtual void ConnectToAddressBookComputer(const QString& identifier) = 0;
    virtual void ToggleComputerDetailsPanel(const QString& panelName) = 0;
    virtual void RemoveHostFromAddressBook(const QString& identifier) = 0;
    virtual void RemoveHostFromHistory(const QString& identifier, const QString& alias) = 0;
    virtual void wakeonlan(QObject* Sender, const QString& macaddresses, bool showmessages) = 0;
    // Wakes a computer of another network through installations of that network; `mac_addresses`
    // are the ones the caller knows for it, sent when the web API has none of the target's own.
    virtual void WakeOnLanAddBookCardClick(const QString& ipaddress_public, const QString& ipaddress_lan,
                                           const QString& idtowol, const QString& mac_addresses) = 0;
    virtual void PopulateScrollBoxGroups() = 0;
    virtual void PopulateScrollBoxComputer(const QString& groupIdentifier) = 0;
    virtual void StartLoadAddressBook(const QString& searchText) = 0;
    virtual void StartLoadComputersInGroup() = 0;

    // Sends a session invitation to each nine-digit identifier; false at the first one that is not.
    virtual bool SendInviteToSession(const QStringList& tslIdDest, CT_TimeUnit UnitToInc, int64_t ValueToInc,
                                     const QString& note, bool AllowFileSharing, bool AllowOnlyVieving,
                                     bool ShareClipboard, bool NeedApprovation) = 0;

    // The identifier list of the history's online states ("id=state" lines). Any thread.
    virtual void ResetIDList() = 0;
    // The window keeps its own copy of Value.
    virtual void SetIdList(QStringList Value) = 0;
    // Redraws the history's online states (moves itself to the main thread).
    virtual void PopulateChrono() = 0;
};
