#pragma once
// The controller's real-time client of the loopback ICE tests: the transport tests' helper
// program (tests/support/peer_helpers/webrtc_client_peer_helper.cpp), beside the real library.
// A scripted controller carries the host's peer messages into it, and its answer and candidates
// back out as that controller's own peer messages to the host, as the controller's program does.
// Main thread of the test.

#include "tests/support/helper_signal_line.h"
#include "tests/support/line_child_process.h"
#include "tests/support/sanitizer_slowdown.h"
#include "tests/support/signalling_client/scripted_signalling_client.h"
#include "transport/webrtc_types.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class ControllerRtcHelper {
public:
    using Json = nlohmann::ordered_json;

    ~ControllerRtcHelper() { quit(); }

    // Starts `program` and has its client add `hostId` as its peer; `hostId` is where the
    // helper's answer and candidates go. False when it did not load or add.
    bool start(const std::string& program, const QString& hostId) {
        FHostId = hostId;
        FHelper = std::make_unique<LineChildProcess>(program, std::map<std::string, std::string>{});
        std::size_t from = 0;
        if (FHelper->waitLine("loaded ", from, SanitizerScaled(std::chrono::milliseconds(20000))) != "loaded 1")
            return false;
        FHelper->send("start " + hostId.toStdString() + " 40800001");
        const bool started = FHelper->waitLine("started ", from, SanitizerScaled(std::chrono::milliseconds(20000))) == "started 1";
        FLinesSeen = from;
        return started;
    }

    // Ends the helper: its exit code, 0 when none ran (a leak or fault it reports fails the test).
    int quit() {
        if (!FHelper)
            return 0;
        FHelper->send("quit");
        const int code = FHelper->finish(SanitizerScaled(std::chrono::milliseconds(15000)));
        FHelper.reset();
        return code;
    }

    // Moves what is waiting both ways, once.
    void carry(ScriptedSignallingClient& controller) {
        if (!FHelper)
            return;
        while (const auto frame = controller.awaitFrame(QStringLiteral("message"), {}, std::chrono::milliseconds(2)))
            toHelper(*frame);
        for (const std::string& line : FHelper->linesAfter(FLinesSeen, std::chrono::milliseconds(2))) {
            ++FLinesSeen;
            fromHelper(controller, line);
        }
    }

    // The helper's client reported ICE connected.
    bool connected() const { return FConnected; }
    // The host's peer messages to the controller, in arrival order.
    const std::vector<Json>& received() const { return FReceived; }
    int receivedOfType(const std::string& type) const {
        int count = 0;
        for (const Json& frame : FReceived)
            count += frame.value("type", "") == type;
        return count;
    }
    // The remote frames the helper's client holds, as it reports them ("frame <width> <height>
    // <red> <green> <blue>", tests/support/remote_frame_summary.h), so far.
    std::vector<std::string> frames() const { return FHelper ? FHelper->linesStarting("frame ") : std::vector<std::string>{}; }

private:
    static std::string Base64(const std::string& text) { return QByteArray::fromStdString(text).toBase64().toStdString(); }

    void toHelper(const Json& frame) {
        FReceived.push_back(frame);
        const std::string type = frame.value("type", "");
        const Json payload = Json::parse(frame.value("payload", "{}"), nullptr, false);
        if (payload.is_discarded())
            return;
        if (type == "offer")
            FHelper->send("remote offer " + Base64(payload.value("sdp", "")));
        else if (type == "candidate" && payload.contains("label") && payload["label"].is_number_integer())
            FHelper->send("cand " + std::to_string(payload["label"].get<int>()) + " " + Base64(payload.value("id", "")) + " " +
                          Base64(payload.value("candidate", "")));
    }

    void fromHelper(ScriptedSignallingClient& controller, const std::string& line) {
        if (const std::optional<HelperSignal> signal = ReadHelperSignal(line)) {
            const Json payload = signal->description ? Json{{"type", signal->type}, {"sdp", signal->sdp.toStdString()}}
                                                     : Json{{"label", std::stoi(signal->label)},
                                                            {"id", signal->mid.toStdString()},
                                                            {"candidate", signal->candidate.toStdString()}};
            const QString type = signal->description ? QString::fromStdString(signal->type) : QStringLiteral("candidate");
            controller.send(controller.peerMessage(FHostId, type, QString::fromStdString(payload.dump())));
        } else if (line.rfind("state ", 0) == 0) {
            const int state = std::atoi(line.c_str() + 6);
            FConnected = FConnected || state == int(TWebrtcState::CONNECTED) || state == int(TWebrtcState::COMPLETED);
        }
    }

    std::unique_ptr<LineChildProcess> FHelper;
    QString FHostId;
    std::size_t FLinesSeen = 0;
    std::vector<Json> FReceived;
    bool FConnected = false;
};
