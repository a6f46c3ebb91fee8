#pragma once
// The command loop of a helper program that holds the second real-time client of a two-process
// test. The test carries descriptions and candidates between its own client and the helper's,
// as the signalling service will, with these lines on the helper's standard input and output:
//   in:   start <peer id> <remote full version> [more words for the helper's own adding]
//         offer   remote <type> <base64 sdp>   cand <label> <base64 mid> <base64 text>
//         close   deactivate   quit
//   out:  started <0|1>   sdp <type> <base64>   cand <label> <base64 mid> <base64>
//         state <TWebrtcState>   removed   closed
// Every other command goes to the helper's own handler. A helper whose work waits for the main
// thread (the session component's does) reads its commands with RunCommandsOnMainThread.

#include "foundation/main_thread_call.h"
#include "transport/webrtc_client_vcl.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <functional>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace peer_helper {

inline void Report(const std::string& line) {
    static std::mutex outputLock;
    std::lock_guard lock(outputLock);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

inline std::string Base64(const QByteArray& bytes) { return bytes.toBase64().toStdString(); }
inline QByteArray Unbase64(const std::string& text) { return QByteArray::fromBase64(QByteArray::fromStdString(text)); }
inline QString UnbaseText(const std::string& text) { return QString::fromUtf8(Unbase64(text)); }

inline void ConnectSignallingEvents(TWebRtcClientVcl& client) {
    client.EditEvents([&](TWebRtcClientEvents& events) {
        events.OnSdpCreateSuccess = [](const auto&, const QString& type, const QString& sdp) {
            Report("sdp " + type.toStdString() + " " + Base64(sdp.toUtf8()));
        };
        events.OnIceCandidate = [](const auto&, int label, const QString& mid, const QString& text) {
            Report("cand " + std::to_string(label) + " " + Base64(mid.toUtf8()) + " " + Base64(text.toUtf8()));
        };
        events.OnStatusChanged = [](const auto&, TWebrtcState state) { Report("state " + std::to_string(int(state))); };
        events.OnRemoveRemoteStream = [](const auto&) { Report("removed"); };
    });
}

// The helper's own commands: true when it knew the command.
using ExtraCommand = std::function<bool(const std::string& command, std::istringstream& words, const QString& peerId)>;

// How "start" adds the peer, given the words after the version; true when it was added. Without
// one, the client adds it as the controlled side's peer of a controller.
using AddPeerCommand = std::function<bool(const QString& peerId, const TPeerValues& values, std::istringstream& words)>;

// Runs one command line; false for "quit".
inline bool RunCommand(TWebRtcClientVcl& client, const std::string& line, QString& peerId, const ExtraCommand& extra,
                       const AddPeerCommand& addPeer = {}) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "start") {
        std::string id;
        int32_t version = 0;
        words >> id >> version;
        if (!client.Active())
            client.SetActive(true);
        peerId = QString::fromStdString(id);
        TPeerValues values;
        values.Device = QStringLiteral("PC");
        values.FullRemoteVersion = version;
        const bool added = addPeer ? addPeer(peerId, values, words)
                                   : client.AddPeer(peerId, client.FindEndPoint(), false, values) != nullptr;
        extra("started", words, peerId);
        Report(std::string("started ") + (added ? "1" : "0"));
    } else if (command == "offer") {
        client.CreateOffer(peerId);
    } else if (command == "remote") {
        std::string type, sdp;
        words >> type >> sdp;
        if (type == "offer")
            client.CreateAnswer(peerId, QString::fromStdString(type), UnbaseText(sdp));
        else
            client.SetAndReorderRemoteSDP(peerId, QString::fromStdString(type), UnbaseText(sdp));
    } else if (command == "cand") {
        std::string label, mid, text;
        words >> label >> mid >> text;
        client.AddIceCandidate(peerId, UnbaseText(mid), QString::fromStdString(label), UnbaseText(text));
    } else if (command == "close") {
        client.CloseCall(peerId, true);
        Report("closed");
    } else if (command == "deactivate") {
        client.SetActive(false);
        Report("closed");
    } else if (command == "quit") {
        return false;
    } else {
        extra(command, words, peerId);
    }
    return true;
}

// Reads standard input on a thread of its own and runs each line on the main thread, whose event
// loop runs meanwhile; returns when `run` answered false (quit) or the input ended.
inline void RunCommandsOnMainThread(QCoreApplication& app, const std::function<bool(const std::string& line)>& run) {
    RunOnMainThreadAndWait([] {});  // the hand-over to this thread, prepared here
    std::thread reader([&] {
        // Each line goes to the main thread through the program's own hand-over, which the thread
        // sanitizer sees (a functor in Qt's queue is made on this thread and read on the main
        // thread under Qt's locks, which it cannot see).
        for (std::string line; std::getline(std::cin, line);) {
            bool more = false;
            RunOnMainThreadAndWait([&] { more = run(line); });
            if (!more)
                break;
        }
        RunOnMainThreadAndWait([&] { app.quit(); });
    });
    app.exec();
    reader.join();
}

}  // namespace peer_helper
