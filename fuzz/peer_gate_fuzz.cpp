// Every message a peer may send, from either role, through the gate: the first byte chooses the
// role this side admitted the peer in, the rights granted and whether this side chose what the
// message names; the rest is the peer's text, read as a text word or a catalogue command (JSON or
// text form). Whatever the text, a host never has input, typing, the file manager, program
// requests or free use of files carried out, and reads only what this side chose; a controller
// never has a host's word or rights report carried out, acts only with control, and its grant
// only ever widens what it may do. A host's grant changes nothing.

#include "transport/protocol/peer_text_command.h"
#include "transport/protocol/peer_text_vocabulary.h"
#include "transport/peer_command.h"
#include "transport/peer_gate.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool holds) {
    if (!holds)
        std::abort();
}

PeerGrant GrantOf(uint8_t bits) {
    return {.Control = (bits & 1) != 0, .Files = (bits & 2) != 0, .Clipboard = (bits & 4) != 0};
}

bool Wider(const PeerGrant& a, const PeerGrant& b) {
    return (a.Control || !b.Control) && (a.Files || !b.Files) && (a.Clipboard || !b.Clipboard);
}

void CheckAction(PeerAction action, PeerRole role, const PeerGrant& grant, bool chosen) {
    const bool admitted = PeerGate::Judge({.Role = role, .Grant = grant}, action, chosen);
    using A = PeerAction;
    if (role == PeerRole::Host) {
        // No grant of a host counts: the same answer with none and with every one.
        Check(admitted == PeerGate::Judge({.Role = role, .Grant = {}}, action, chosen));
        Check(admitted == PeerGate::Judge({.Role = role, .Grant = GrantOf(7)}, action, chosen));
        switch (action) {
        case A::Input:
        case A::LogonQuestion:
        case A::ControllerWord:
        case A::FileManager:
        case A::ProgramRequest:
        case A::FileFreeUse: Check(!admitted); break;
        case A::FileRead:
        case A::ClipboardFileRead: Check(admitted == chosen); break;
        default: break;
        }
        return;
    }
    switch (action) {
    case A::HostWord:
    case A::RightsReport:
    case A::LogonAnswer: Check(!admitted); break;
    case A::Input:
    case A::LogonQuestion:
    case A::ProgramRequest: Check(admitted == grant.Control); break;
    case A::FileManager: Check(admitted == (grant.Control && grant.Files)); break;
    default: break;
    }
    // Rights only widen what a controller may do.
    for (uint8_t bits = 0; bits < 8; ++bits)
        if (admitted && Wider(GrantOf(bits), grant))
            Check(PeerGate::Judge({.Role = role, .Grant = GrantOf(bits)}, action, chosen));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const PeerRole role = (data[0] & 1) != 0 ? PeerRole::Controller : PeerRole::Host;
    const PeerGrant grant = GrantOf(uint8_t(data[0] >> 1));
    const bool chosen = (data[0] & 0x10) != 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    std::vector<PeerAction> actions;
    const PeerCommandReadResult read = ReadPeerCommand(text);
    if (read.ok())
        actions.push_back(PeerGate::ActionOf(read.command));
    if (const std::optional<TPeerTextCommand> command = CutPeerText(text))
        if (const TPeerTextVocabularyEntry* entry = FindPeerTextWord(command->Word())) {
            const PeerAction action = PeerTextWordAction(*entry);
            // A word only one side sends is never a shared one.
            Check((entry->From == TPeerTextSender::Controller) == (action == PeerAction::ControllerWord));
            actions.push_back(action);
        }
    // Desktop events ("|Mouse|…", "|KeySTD|…") are input whatever their text.
    actions.push_back(PeerAction::Input);
    for (const PeerAction action : actions)
        CheckAction(action, role, grant, chosen);
    return 0;
}
