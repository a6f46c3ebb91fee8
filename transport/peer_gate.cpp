#include "transport/peer_gate.h"

#include "transport/peer_command_layout.h"
#include "transport/peer_interface.h"

#include <array>

namespace {

using A = PeerAction;
using R = PeerRule;
constexpr bool chosenPasses = true;
constexpr bool rightsOnly = false;

// One row per action, in the order of PeerAction.
constexpr std::array kRows = std::to_array<PeerGateRow>({
    {A::Input, "input", R::WithControl, R::Never, rightsOnly},
    {A::LogonQuestion, "logon question", R::WithControl, R::Never, rightsOnly},
    {A::LogonAnswer, "logon answer", R::Never, R::Always, rightsOnly},
    {A::ControllerWord, "controller word", R::Always, R::Never, rightsOnly},
    {A::HostWord, "host word", R::Never, R::Always, rightsOnly},
    {A::RightsReport, "rights report", R::Never, R::Always, rightsOnly},
    {A::FileManager, "file manager", R::WithFiles, R::Never, rightsOnly},
    {A::ProgramRequest, "program request", R::WithControl, R::Never, rightsOnly},
    {A::FileRead, "file read", R::WithFiles, R::WhenChosenHere, chosenPasses},
    {A::ClipboardFileRead, "clipboard file read", R::WithClipboardFiles, R::WhenChosenHere, chosenPasses},
    // Where a pushed file lands is the engine's choice: only into folders this side chose for
    // that peer, a clipboard file only into this side's own clipboard folder; it answers a push
    // it refuses as a locked file.
    {A::FileWrite, "file write", R::WithFiles, R::Always, chosenPasses},
    {A::ClipboardFileWrite, "clipboard file write", R::WithClipboardFiles, R::Always, rightsOnly},
    // A controller's request passed its own row before the engine asks this one.
    {A::FileFreeUse, "free use of files", R::Always, R::Never, rightsOnly},
    {A::SharedWord, "shared word", R::Always, R::Always, rightsOnly},
});

constexpr bool RowsInOrder() {
    for (size_t i = 0; i < kRows.size(); ++i)
        if (size_t(kRows[i].Action) != i)
            return false;
    return true;
}
static_assert(RowsInOrder() && kRows.size() == size_t(PeerAction::SharedWord) + 1);

bool Follows(PeerRule Rule, const PeerGrant& Grant, bool ChosenHere) {
    switch (Rule) {
    case R::Never: return false;
    case R::Always: return true;
    case R::WithControl: return Grant.Control;
    case R::WithFiles: return Grant.Control && Grant.Files;
    case R::WithClipboardFiles: return Grant.Files && Grant.Clipboard;
    case R::WhenChosenHere: return ChosenHere;
    }
    return false;
}

}  // namespace

PeerStanding PeerGate::StandingOf(const IPeer& Peer) {
    const TPeerInfo info = Peer.Info();
    if (info.PeerType != TPType_Control)
        return {.Role = PeerRole::Host, .Grant = {}};
    return {.Role = PeerRole::Controller,
            .Grant = {.Control = !info.OnlyWieving, .Files = info.ShareFiles, .Clipboard = info.ShareClipboard}};
}

bool PeerGate::Judge(const PeerStanding& Standing, PeerAction Action, bool ChosenHere) {
    const PeerGateRow& row = RowOf(Action);
    const PeerRule rule = Standing.Role == PeerRole::Controller ? row.FromController : row.FromHost;
    if (rule == R::Never)
        return false;  // nothing this side chose lets a peer of the wrong role do it
    return Follows(rule, Standing.Grant, ChosenHere) || (row.ChosenPasses && ChosenHere);
}

bool PeerGate::Admits(const IPeer* Peer, PeerAction Action, bool ChosenHere) {
    return Peer != nullptr && Judge(StandingOf(*Peer), Action, ChosenHere);
}

PeerAction PeerGate::ActionOf(const PeerCommand& Command) {
    const peer_command_layout::CommandStanding& standing = peer_command_layout::LayoutOf(Command.Command).standing;
    return Command.OnClipboard ? standing.clipboardAction : standing.action;
}

const PeerGateRow& PeerGate::RowOf(PeerAction Action) {
    // A value outside the enumeration is refused from everyone.
    static constexpr PeerGateRow kUnknown{A::SharedWord, "unknown", R::Never, R::Never, rightsOnly};
    const size_t index = size_t(Action);
    return index < kRows.size() ? kRows[index] : kUnknown;
}

std::span<const PeerGateRow> PeerGate::Table() { return kRows; }
