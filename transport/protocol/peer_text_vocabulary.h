#pragma once
// Every word of the peer codec's text kinds (peer_messages.h) with the side that sends it and
// whether the contact event follows its handling: what the router's mirror rule and the gate read
// of a word. A word sent by a controller is carried out by its host, a word sent by a host by its
// controller; the print words go either way. The file transfer's words are not here: their one
// table is the transfer catalogue's (peer_command_layout.cpp), which says the same of each.

#include "transport/peer_gate.h"

#include <QString>
#include <cstdint>
#include <span>

enum class TPeerTextSender : uint8_t { Controller, Host, Either, PrintSender, PrintReceiver };

struct TPeerTextVocabularyEntry {
    const char* Word;
    TPeerTextSender From;
    bool Contact;  // the contact event follows the word's handling
};

// The whole table.
std::span<const TPeerTextVocabularyEntry> PeerTextVocabulary();
// The first entry whose word equals Word exactly (with case); null for a word not in the table.
const TPeerTextVocabularyEntry* FindPeerTextWord(const QString& Word);
// What the word asks of this side, for the gate (peer_gate.h): a controller's or a host's word by
// its sender's side, the rights a host reports apart, every other word shared.
PeerAction PeerTextWordAction(const TPeerTextVocabularyEntry& Entry);
