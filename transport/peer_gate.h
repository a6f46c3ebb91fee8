#pragma once
// What a peer may make this side do, decided in one place for every kind of message: input
// events, typed text, file requests, rights and the words only one side of a session sends.
// The decision rests on two facts this side holds, never on what the peer says of itself:
//   - the role this side admitted the peer in: a controller (this side hosts it, the admission
//     added it as such) or a host (this side controls it, having called it);
//   - the rights this side granted it. A host grants its controller what its admission (or its
//     user since) allowed; a controller grants its host nothing. What a host writes about the
//     rights it gives ("|CORIGHTS|") tells this side what it may do there; it never changes what
//     the host may do here, so rights only ever narrow from the side that grants them.
// Pure and thread-safe: a table of actions, read by Judge.

#include "transport/peer_command.h"

#include <cstdint>
#include <span>

class IPeer;

// The role this side admitted the peer in.
enum class PeerRole : uint8_t { Controller, Host };

// The rights this side granted the peer.
struct PeerGrant {
    bool Control = false;    // may act: input, typing, program requests (not view-only)
    bool Files = false;      // its files are shared
    bool Clipboard = false;  // the clipboard is shared
};

struct PeerStanding {
    PeerRole Role = PeerRole::Host;
    PeerGrant Grant;
};

enum class PeerAction : uint8_t {
    Input,              // desktop events ("|Mouse|…", "|KeySTD|…") and "SimulateInput"
    LogonQuestion,      // "LogonActive" asking whether the session is locked
    LogonAnswer,        // "LogonActive" with its status: the host's answer
    ControllerWord,     // a text word only a controller sends
    HostWord,           // a text word only a host sends
    RightsReport,       // "CORIGHTS": the rights a host gives its controller
    FileManager,        // listing, renaming, deleting, creating this side's files and folders
    ProgramRequest,     // updating or restarting this program or the computer ("Exec")
    FileRead,           // a file or folder of this side fetched ("SendMeFile", "SendMeDir")
    ClipboardFileRead,  // a file of this side fetched for the peer's clipboard ("RCPFILE", …)
    FileWrite,          // a file pushed to this side ("ReceiveFile")
    ClipboardFileWrite, // a file pushed to this side's clipboard folder
    FileFreeUse,        // the engine reads or writes beyond what this side offered or chose
    SharedWord,         // a word either side sends (transfer steps, print relay, liveness)
};

// How a row decides for a peer of one role.
enum class PeerRule : uint8_t {
    Never,
    Always,
    WithControl,         // the peer may act
    WithFiles,           // the peer may act and its files are shared
    WithClipboardFiles,  // files and the clipboard are shared (a view-only controller may paste)
    WhenChosenHere,      // only what this side's own user chose: a file it offered, and so on
};

struct PeerGateRow {
    PeerAction Action;
    const char* Name;  // for log lines
    PeerRule FromController;
    PeerRule FromHost;
    // What this side's user chose for that peer (a file offered, a folder chosen) passes even
    // where the rights do not.
    bool ChosenPasses;
};

class PeerGate {
public:
    // The role this side gave the peer when it added it, and what it granted it since. A peer
    // this side hosts keeps its rights in its info, written only by this side; a host is granted
    // nothing, whatever its info says (that holds what the host said it grants this side).
    static PeerStanding StandingOf(const IPeer& Peer);
    // Whether a peer of that standing may have this side carry out the action; `ChosenHere` says
    // that this side's user chose what the action names (see PeerGateRow::ChosenPasses).
    static bool Judge(const PeerStanding& Standing, PeerAction Action, bool ChosenHere = false);
    // Judge for a peer the session holds; false for none.
    static bool Admits(const IPeer* Peer, PeerAction Action, bool ChosenHere = false);
    // The action a file-transfer command asks of this side, as its row in the catalogue says
    // (peer_command_layout.cpp); a text word's is its vocabulary's (protocol/peer_codec.h).
    static PeerAction ActionOf(const PeerCommand& Command);
    static const PeerGateRow& RowOf(PeerAction Action);
    static std::span<const PeerGateRow> Table();
};
