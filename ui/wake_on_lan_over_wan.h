#pragma once
// TTHWakeOnLanOverWan: wakes a computer outside this computer's network through other
// installations of that network. About 5 s after its start (on the program's replaceable clock)
// it asks the web API which installations share the target's public address and local network,
// and asks up to four of them, through the signalling link, to broadcast the target's hardware
// addresses there; the first of them confirms. One search per worker; the window keeps the last.

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

struct TClientsSameLan;

struct WakeOnLanOverWanParts {
    // Sends one "wol" request (the window's SendToClientToWakeUpAnotherClient). Worker thread.
    std::function<bool(const QString& destClient, const QString& clientToWol, const QString& mac_addresses,
                       const QString& giveSocketMsgBack)>
        sendToClient;
};

class TTHWakeOnLanOverWan {
public:
    static constexpr std::chrono::milliseconds kDelay{5000};
    static constexpr int kMaxRelays = 4;

    explicit TTHWakeOnLanOverWan(WakeOnLanOverWanParts parts);
    // Sets _Terminate, stops the thread and waits for it (a web call in progress ends first).
    ~TTHWakeOnLanOverWan();
    TTHWakeOnLanOverWan(const TTHWakeOnLanOverWan&) = delete;
    TTHWakeOnLanOverWan& operator=(const TTHWakeOnLanOverWan&) = delete;

    // The target, set before Start: its public and local address, its identifier without blanks
    // and the hardware addresses the card or row knows for it ("|"-joined; used when the web
    // API's answer has no entry of the target's own).
    void SetTarget(const QString& ipaddress_public, const QString& ipaddress_lan, const QString& id_to_wol,
                   const QString& mac_addresses);
    void Start();
    bool Terminated() const { return _Terminate.load(); }

    // Whom to ask and with which addresses: every entry but the target with an address list of
    // its own, at most kMaxRelays of them, each given the target's addresses (its entry's list,
    // else `knownAddresses`). Empty when no address of the target is known.
    struct Request {
        QString destClient;
        QString mac_addresses;
        QString giveSocketMsgBack;
    };
    static std::vector<Request> RelayRequests(const std::vector<TClientsSameLan>& clients, const QString& id_to_wol,
                                              const QString& knownAddresses);

private:
    void Execute(const std::stop_token& stop);
    void GetClientSameIpAddressPublic();

    const WakeOnLanOverWanParts FParts;
    QString _ipaddress_public, _ipaddress_lan, _id_to_wol, _mac_addresses;  // set before Start
    std::atomic<bool> _Terminate{false};
    // The worker's own thread, one per search: it waits about 5 s, then blocks in a web call.
    std::jthread FThread;  // last: joined before the members above go
};
