// One line of a desktop viewer through the request dispatcher, with every port checking what it
// is handed, and through the builders of the signalling messages: whatever the line holds, a
// reply to the viewer and a line for another companion is one JSON object on one line, a line
// forwarded as it came is the viewer's own, and a signalling message is pure ASCII JSON whose
// "payload" string reads back to exactly what the viewer sent (or nothing is built at all).

#include "foundation/pipe_json.h"
#include "viewerlink/viewer_request_dispatch.h"
#include "viewerlink/viewer_request_messages.h"

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::ordered_json;

void CheckLine(const QString& text) {
    if (text.isEmpty() || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        std::abort();
    const PipeJsonReader back(text);
    if (!back.isObject() || back.textOr("$.command").isEmpty())
        std::abort();
}

const ViewerSenderFacts kFacts{.idRemote = QStringLiteral("987654321"),
                               .computerName = QStringLiteral("PC"),
                               .versionText = QStringLiteral("4.8.0.1"),
                               .versionNumber = 40800001,
                               .thumbnailWidth = 164,
                               .thumbnailHeight = 110,
                               .clipboardUtilsPath = QStringLiteral("/u/ZandrexClipboardUtils/ZandrexRemote")};

class CheckingPorts final : public IViewerRequestPorts {
public:
    explicit CheckingPorts(const QString& line) : FLine(line), FRequest(line) {}

    QString LinkHostId() const override { return QStringLiteral("123456789"); }
    PipeViewerState LinkState() const override { return FState; }
    void ChangeLinkState(const std::function<void(PipeViewerState&)>& change) override { change(FState); }
    void Reply(const QString& line) override { CheckLine(line); }
    MainFormHandle<IMainFormInterface> Window() const override { return {}; }
    ViewerSenderFacts SenderFacts() const override { return kFacts; }
    std::optional<ControlledHost> ControlConnectToHost(const QString& hostId) override {
        // The host describes itself with whatever the viewer sent.
        ControlledHost host;
        host.computer_name = hostId;
        host.guid_host = FRequest.textOr("$.guid");
        host.notallowaddaddressbook = FLine.left(8);
        return host;
    }
    std::optional<QString> AddressBookGroups() override { return FLine; }
    std::optional<QString> RegisterConnectionStats(const ConnectionStatsReport& report) override {
        if (report.RemoteHost.isEmpty() || report.GuidHost.isEmpty() || report.RemoteCandidateType.isEmpty())
            std::abort();
        return report.GuidHost;
    }
    void StoreThumbnail(const ThumbnailReport& report) override {
        if (report.width != kFacts.thumbnailWidth || report.height != kFacts.thumbnailHeight)
            std::abort();
    }
    void ForwardToChat(const QString& line) override { CheckForwarded(line, "RECEIVECHATMSG"); }
    void ForwardToFileViewer(const QString& line) override {
        if (FRequest.textOr("$.command") == QLatin1String("PREPARECLIPFILE"))
            CheckLine(line);
        else
            CheckForwarded(line, "FILETRANS");
    }
    void SendClipTextToFileViewer(const QString& text) override {
        if (text.isEmpty())
            std::abort();
    }
    void OpenChat(const QString&) override {}
    void CreateChatRoom(const QString&) override {}

private:
    void CheckForwarded(const QString& line, const char* verb) const {
        if (line != FLine || FRequest.textOr("$.command") != QLatin1String(verb))
            std::abort();
    }

    QString FLine;
    PipeJsonReader FRequest;
    PipeViewerState FState;
};

std::string Utf8(const QString& text) { return text.toStdString(); }

ordered_json ReadFrame(const BuiltViewerText& built) {
    for (const QChar character : built.text)
        if (character.unicode() < 32 || character.unicode() > 127)
            std::abort();
    const ordered_json frame = ordered_json::parse(built.text.toStdString(), nullptr, false);
    if (!frame.is_object() || !frame.contains("payload") || !frame["payload"].is_string())
        std::abort();
    return frame;
}

void CheckSignalling(const PipeJsonReader& request) {
    const QString type = request.textOr("$.type");
    const QString sdp = request.textOr("$.sdp");
    const BuiltViewerText answer = CreateSuccessFrame(kFacts, QStringLiteral("123456789"), type, sdp);
    if (!answer.ok())
        std::abort();  // two strings always make a payload
    const ordered_json frame = ReadFrame(answer);
    const ordered_json payload = ordered_json::parse(frame["payload"].get<std::string>(), nullptr, false);
    if (payload != ordered_json{{"type", Utf8(type)}, {"sdp", Utf8(sdp)}} || frame["type"] != Utf8(type))
        std::abort();

    const QString label = request.textOr("$.label");
    const BuiltViewerText candidate =
        CandidateFrame(kFacts, QStringLiteral("123456789"), label, request.textOr("$.id"), request.textOr("$.candidate"));
    bool whole = false;
    const qlonglong number = label.toLongLong(&whole);
    if (candidate.ok() != whole)
        std::abort();
    if (!candidate.ok())
        return;
    const ordered_json sent = ordered_json::parse(ReadFrame(candidate)["payload"].get<std::string>(), nullptr, false);
    if (!sent.is_object() || !sent["label"].is_number_integer() || sent["label"].get<int64_t>() != number ||
        sent["candidate"] != Utf8(request.textOr("$.candidate")))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    CheckingPorts ports(line);
    DispatchViewerRequest(ports, line);
    const PipeJsonReader request(line);
    if (request.isObject())
        CheckSignalling(request);
    return 0;
}
