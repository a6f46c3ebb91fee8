#include "transport/protocol/peer_text_vocabulary.h"

#include <array>

namespace {

using W = TPeerTextWord;
using S = TPeerTextSender;
constexpr bool contact = true;
constexpr bool none = false;

constexpr std::array kVocabulary = std::to_array<TPeerTextVocabularyEntry>({
    {"ChangeActiveMonitor", W::ChangeActiveMonitor, S::Controller, none},
    {"PowerOFFMon", W::PowerOFFMon, S::Controller, contact},
    {"PowerONMon", W::PowerONMon, S::Controller, contact},
    {"CHMon", W::CHMon, S::Host, none},
    {"Req", W::Req, S::Controller, none},
    {"Info", W::Info, S::Host, none},
    {"RMonRes", W::RMonRes, S::Controller, contact},
    {"MonRes", W::MonRes, S::Host, none},
    {"MonCHA", W::MonCHA, S::Host, none},
    {"CHSRes", W::CHSRes, S::Controller, contact},
    {"ICHMonRes", W::ICHMonRes, S::Host, contact},
    {"HeartBeat", W::HeartBeat, S::Host, none},
    {"ImAlive", W::ImAlive, S::Controller, contact},
    {"RERIGHTS", W::RERIGHTS, S::Controller, contact},
    {"CORIGHTS", W::CORIGHTS, S::Host, contact},
    {"NoGUI", W::GUIState, S::Host, none},
    {"GUI", W::GUIState, S::Host, none},
    {"QGUIS", W::QGUIS, S::Controller, none},
    {"UAreFreezed", W::UAreFreezed, S::Controller, none},
    {"CClose", W::CClose, S::Host, none},
    {"CCloseTU", W::CClose, S::Host, none},
    {"CCloseTR", W::CClose, S::Host, none},
    {"CCloseIS", W::CClose, S::Host, none},
    {"CCloseDS", W::CClose, S::Host, none},
    {"CCloseRS", W::CClose, S::Host, none},
    {"CCloseCI", W::CClose, S::Host, none},
    {"RHostInfo", W::RHostInfo, S::Controller, none},
    {"IHostInfo", W::IHostInfo, S::Host, none},
    {"Exec", W::Exec, S::Controller, none},
    {"Mouse", W::Mouse, S::Host, none},
    {"GListFile", W::GListFile, S::Controller, none},
    {"GListFileOO", W::GListFileOO, S::Controller, none},
    {"RFile", W::RFile, S::Controller, none},
    {"FDeleted", W::FDeleted, S::Host, none},
    {"FsDeleted", W::FsDeleted, S::Host, none},
    {"DFile", W::DFile, S::Controller, none},
    {"MkDir", W::MkDir, S::Controller, none},
    {"DCreated", W::DCreated, S::Host, none},
    {"CRMFTP", W::CRMFTP, S::PrintSender, none},
    {"CSMFTP", W::CSMFTP, S::PrintReceiver, none},
    {"AFTP", W::AFTP, S::Either, none},
    {"ERFTP", W::ERFTP, S::PrintReceiver, none},
    {"SendMeFile", W::Transfer, S::Either, none},
    {"SendMeDir", W::Transfer, S::Either, none},
    {"ReceiveFile", W::Transfer, S::Either, none},
    {"FileLocked", W::Transfer, S::Either, contact},
    {"InfoFile", W::Transfer, S::Either, none},
    {"SendMeChunk", W::Transfer, S::Either, none},
    {"Checkusum10OK", W::Transfer, S::Either, none},
    {"FileComplete", W::Transfer, S::Either, none},
    {"CheckingFile", W::Transfer, S::Either, none},
    {"VerFFailed", W::Transfer, S::Either, none},
    {"StopTransferFile", W::Transfer, S::Either, none},
    {"IsVerifyEnded", W::Transfer, S::Either, none},
    {"FileError", W::Transfer, S::Either, none},
    {"SendFile", W::Transfer, S::Either, none},
    {"ProgFile", W::Transfer, S::Either, contact},
    {"RCPFILE", W::Transfer, S::Either, contact},
    {"DropPath", W::DropPath, S::Host, none},
    {"STDDFI", W::Transfer, S::Either, contact},
    {"STRECLI", W::Transfer, S::Either, contact},
    {"STCLFI", W::Transfer, S::Either, contact},
    {"GetClip", W::GetClip, S::Controller, none},
    {"GetClipHDROP", W::GetClipHDROP, S::Controller, none},
    {"RECBR", W::RECBR, S::Controller, none},
    {"ACSPEPASTE", W::ACSPEPASTE, S::Controller, none},
    {"DOSPEPASTE", W::DOSPEPASTE, S::Controller, none},
    {"CHQUALITY", W::CHQUALITY, S::Host, contact},
    {"CVQuality", W::CVQuality, S::Controller, contact},
    {"CRBlScr", W::CRBlScr, S::Controller, contact},
    {"PRVMode", W::PRVMode, S::Host, contact},
    {"ARUAL", W::ARUAL, S::Host, contact},
    {"CREMAB", W::CREMAB, S::Host, contact},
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
    if (Entry.Id == TPeerTextWord::CORIGHTS)
        return PeerAction::RightsReport;
    switch (Entry.From) {
    case TPeerTextSender::Controller: return PeerAction::ControllerWord;
    case TPeerTextSender::Host: return PeerAction::HostWord;
    default: return PeerAction::SharedWord;
    }
}
