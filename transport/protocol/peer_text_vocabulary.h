#pragma once
// Every word of the text commands with the side that sends it and whether the contact event
// follows its handling: what the router's mirror rule and the gate read of a word. A word sent by
// a controller is carried out by its host, a word sent by a host by its controller; the print
// words go either way. Every word but the transfer words (read by the file transfer's own
// catalogue, peer_command.h) is a kind of the peer codec (peer_messages.h).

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
