#pragma once
// Every word of the text commands, in the order the dispatcher tests them (the monitor and
// liveness words first), with the side that sends it and whether the dispatcher raises the
// contact event after it. One dispatcher serves both sides of a session: a word sent by a
// controller is carried out by its host, a word sent by a host by its controller; the transfer
// words are routed before the dispatcher and the print words by the print relay.

#include "transport/peer_gate.h"

#include <QString>
#include <cstdint>
#include <span>

enum class TPeerTextWord : uint8_t {
    ChangeActiveMonitor,
    PowerOFFMon,
    PowerONMon,
    CHMon,
    Req,
    Info,
    RMonRes,
    MonRes,
    MonCHA,
    CHSRes,
    ICHMonRes,
    HeartBeat,
    ImAlive,
    RERIGHTS,
    CORIGHTS,
    GUIState,  // "NoGUI" and "GUI"
    QGUIS,
    UAreFreezed,
    CClose,  // every closing word, "CClose" and its six reasons
    RHostInfo,
    IHostInfo,
    Exec,
    Mouse,
    GListFile,
    GListFileOO,
    RFile,
    FDeleted,
    FsDeleted,
    DFile,
    MkDir,
    DCreated,
    CRMFTP,
    CSMFTP,
    AFTP,
    ERFTP,
    Transfer,  // the file-transfer words shared with the JSON form
    DropPath,
    GetClip,
    GetClipHDROP,
    RECBR,
    ACSPEPASTE,
    DOSPEPASTE,
    CHQUALITY,
    CVQuality,
    CRBlScr,
    PRVMode,
    ARUAL,
    CREMAB,
};

enum class TPeerTextSender : uint8_t { Controller, Host, Either, PrintSender, PrintReceiver };

struct TPeerTextVocabularyEntry {
    const char* Word;
    TPeerTextWord Id;
    TPeerTextSender From;
    bool Contact;  // the contact event follows the word's handling
};

// The whole table, in its testing order.
std::span<const TPeerTextVocabularyEntry> PeerTextVocabulary();
// The first entry whose word equals Word exactly (with case); null for a word not in the table.
const TPeerTextVocabularyEntry* FindPeerTextWord(const QString& Word);
// What the word asks of this side, for the gate (peer_gate.h): a controller's or a host's word by
// its sender's side, the rights a host reports apart, every other word shared.
PeerAction PeerTextWordAction(const TPeerTextVocabularyEntry& Entry);
