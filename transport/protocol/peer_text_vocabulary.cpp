#include "transport/protocol/peer_text_vocabulary.h"

#include <array>
#include <string_view>

namespace {

using S = TPeerTextSender;
constexpr bool contact = true;
constexpr bool none = false;

constexpr std::array kVocabulary = std::to_array<TPeerTextVocabularyEntry>({
    {"ChangeActiveMonitor", S::Controller, none},
    {"PowerOFFMon", S::Controller, contact},
    {"PowerONMon", S::Controller, contact},
    {"CHMon", S::Host, none},
    {"Req", S::Controller, none},
    {"Info", S::Host, none},
    {"RMonRes", S::Controller, contact},
    {"MonRes", S::Host, none},
    {"MonCHA", S::Host, none},
    {"CHSRes", S::Controller, contact},
    {"ICHMonRes", S::Host, contact},
    {"HeartBeat", S::Host, none},
    {"ImAlive", S::Controller, contact},
    {"RERIGHTS", S::Controller, contact},
    {"CORIGHTS", S::Host, contact},
    {"NoGUI", S::Host, none},
    {"GUI", S::Host, none},
    {"QGUIS", S::Controller, none},
    {"UAreFreezed", S::Controller, none},
    {"CClose", S::Host, none},
    {"CCloseTU", S::Host, none},
    {"CCloseTR", S::Host, none},
    {"CCloseIS", S::Host, none},
    {"CCloseDS", S::Host, none},
    {"CCloseRS", S::Host, none},
    {"CCloseCI", S::Host, none},
    {"RHostInfo", S::Controller, none},
    {"IHostInfo", S::Host, none},
    {"Exec", S::Controller, none},
    {"Mouse", S::Host, none},
    {"GListFile", S::Controller, none},
    {"GListFileOO", S::Controller, none},
    {"RFile", S::Controller, none},
    {"FDeleted", S::Host, none},
    {"FsDeleted", S::Host, none},
    {"DFile", S::Controller, none},
    {"MkDir", S::Controller, none},
    {"DCreated", S::Host, none},
    {"CRMFTP", S::PrintSender, none},
    {"CSMFTP", S::PrintReceiver, none},
    {"AFTP", S::Either, none},
    {"ERFTP", S::PrintReceiver, none},
    {"DropPath", S::Host, none},
    {"GetClip", S::Controller, none},
    {"GetClipHDROP", S::Controller, none},
    {"RECBR", S::Controller, none},
    {"ACSPEPASTE", S::Controller, none},
    {"DOSPEPASTE", S::Controller, none},
    {"CHQUALITY", S::Host, contact},
    {"CVQuality", S::Controller, contact},
    {"CRBlScr", S::Controller, contact},
    {"PRVMode", S::Host, contact},
    {"ARUAL", S::Host, contact},
    {"IAMAL", S::Controller, contact},
    {"CREMAB", S::Host, contact},
    {"CLogin", S::Controller, contact},
    {"rotate", S::Controller, contact},
    {"lockdc", S::Controller, contact},
    {"backdc", S::Controller, contact},
    {"recentsdc", S::Controller, contact},
    {"volumeupdc", S::Controller, contact},
    {"volumedowndc", S::Controller, contact},
    {"powerdc", S::Controller, contact},
    {"settingsdc", S::Controller, contact},
    {"homedc", S::Controller, contact},
});

}  // namespace

std::span<const TPeerTextVocabularyEntry> PeerTextVocabulary() { return kVocabulary; }

const TPeerTextVocabularyEntry* FindPeerTextWord(const QString& Word) {
    for (const TPeerTextVocabularyEntry& entry : kVocabulary)
        if (Word == QLatin1String(entry.Word))
            return &entry;
    return nullptr;
}

PeerAction PeerTextWordAction(const TPeerTextVocabularyEntry& Entry) {
    // The host's report of the rights it gives: the gate lets it change only what this side
    // shows, never what the peer may do here.
    if (std::string_view(Entry.Word) == "CORIGHTS")
        return PeerAction::RightsReport;
    switch (Entry.From) {
    case TPeerTextSender::Controller: return PeerAction::ControllerWord;
    case TPeerTextSender::Host: return PeerAction::HostWord;
    default: return PeerAction::SharedWord;
    }
}
