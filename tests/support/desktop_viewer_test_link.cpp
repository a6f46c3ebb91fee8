#include "tests/support/desktop_viewer_test_link.h"

#include "foundation/pipe_json.h"
#include "platform/shared_memory_section.h"
#include "tests/support/helper_signal_line.h"

#include <QFileInfo>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>
#include <utility>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string Base64(const QByteArray& bytes) { return bytes.toBase64().toStdString(); }
std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

QString ObjectText(const nlohmann::ordered_json& object) { return QString::fromStdString(object.dump()); }

}  // namespace

DesktopViewerTestLink::DesktopViewerTestLink(DesktopViewerTestLinkOptions options) : FOptions(std::move(options)) {}

DesktopViewerTestLink::~DesktopViewerTestLink() {
    FPipe.reset();
    if (FViewer && !FViewer->exited() && !FViewer->waitForExit(SanitizerScaled(5s)))
        FViewer->terminate(SanitizerScaled(10s));  // our own child, by its pid; killed after by its destructor
    FViewer.reset();
    if (FHost && !FHost->exited()) {
        FHost->send("quit");
        FHost->finish(SanitizerScaled(15s));
    }
    FHost.reset();
}

bool DesktopViewerTestLink::StartViewer(const QStringList& extraArguments) {
    if (StartViewerProcess(extraArguments) <= 0)
        return false;
    FPipe = std::make_unique<PipeClient>(PipeClientOptions{
        .delivery = PipeDelivery::CallingThread,
        .events = {.dataIn =
                       [this](const QString& text, bool eol) {
                           FPartial += text;
                           if (eol) {
                               FReceived.append(FPartial);
                               FPartial.clear();
                           }
                       },
                   .disconnected = [this] { FPipeClosed = true; }}});
    const QString pipeName = QStringLiteral("desktopviewerpipe%1").arg(FViewer->pid());
    const auto deadline = Clock::now() + SanitizerScaled(10s);
    while (!FPipe->connect(pipeName, 1s)) {
        if (Clock::now() >= deadline || FViewer->exited())
            return false;
        std::this_thread::sleep_for(200ms);
    }
    return true;
}

int DesktopViewerTestLink::StartViewerProcess(const QStringList& extraArguments) {
    // As the main program writes it.
    std::vector<std::string> command{Utf8(FOptions.viewerProgram),
                                     "-id=" + Utf8(FOptions.ownId),
                                     "-idhost=" + Utf8(FOptions.hostId),
                                     "-language=English",
                                     "-pid=" + std::to_string(::getpid()),
                                     "-name=\"Test host\"",
                                     "-device=\"PC\"",
                                     "-rebbranded=0",
                                     "-CustomIcon=0",
                                     "-debug=0",
                                     "-shareclipboard=1",
                                     "-multiuser=0"};
    for (const QString& argument : extraArguments)
        command.push_back(Utf8(argument));
    FViewer = std::make_unique<LineChildProcess>(command, FOptions.viewerEnvironment);
    return std::max(FViewer->pid(), 0);
}

void DesktopViewerTestLink::ViewerSent(const QString& line) {
    std::lock_guard lock(FRoadLock);
    FRoadReceived.append(line);
}

void DesktopViewerTestLink::SendToViewer(const QString& line) {
    if (FOptions.road)
        FOptions.road(line);
    else if (FPipe)
        FPipe->sendLine(line);
}

bool DesktopViewerTestLink::StartHost() {
    FHostLines.clear();
    FHost = std::make_unique<LineChildProcess>(Utf8(FOptions.hostHelper), FOptions.hostEnvironment);
    return FHost->pid() > 0 && WaitForHostLine("loaded ") == "loaded 1";
}

bool DesktopViewerTestLink::HostOffers(int monitor) {
    if (!FHost)
        return false;
    const std::size_t from = FHostLines.size();
    SendToHost("start " + Utf8(FOptions.ownId) + " " + std::to_string(FOptions.hostVersion) + " " +
               std::to_string(monitor));
    if (WaitForHostLine("started ", from) != "started 1")
        return false;
    SendToHost("offer");
    return true;
}

void DesktopViewerTestLink::KillHost() {
    if (FHost)
        FHost->kill();
    FHost.reset();
    FHostLines.clear();
}

void DesktopViewerTestLink::SendToHost(const std::string& line) {
    if (FHost)
        FHost->send(line);
}

void DesktopViewerTestLink::Pump(std::chrono::milliseconds wait) {
    if (FPipe && FPipe->isConnected())
        FPipe->doEvents(wait / 2);
    else
        std::this_thread::sleep_for(wait / 2);
    QStringList received = std::exchange(FReceived, {});
    {
        std::lock_guard lock(FRoadLock);
        received += std::exchange(FRoadReceived, {});
    }
    for (const QString& line : received)
        ViewerLine(line);
    if (!FHost)
        return;
    for (const std::string& line : FHost->linesAfter(FHostLines.size(), wait / 2)) {
        FHostLines.push_back(QByteArray::fromStdString(line).trimmed().toStdString());
        HostLine(FHostLines.back());
    }
}

void DesktopViewerTestLink::HostLine(const std::string& line) {
    const std::optional<HelperSignal> signal = ReadHelperSignal(line);
    if (!signal)
        return;
    nlohmann::ordered_json payload;
    QString type;
    if (signal->description) {
        type = QString::fromStdString(signal->type);
        payload["type"] = signal->type;
        payload["sdp"] = signal->sdp.toStdString();
    } else {
        type = QStringLiteral("candidate");
        payload["label"] = std::stoi(signal->label);  // a number on the wire
        payload["id"] = signal->mid.toStdString();
        payload["candidate"] = signal->candidate.toStdString();
    }
    SendToViewer(HostFrame(type, ObjectText(payload)));
}

QString DesktopViewerTestLink::HostFrame(const QString& type, const QString& payload) const {
    nlohmann::ordered_json frame;
    frame["msg"] = "message";
    frame["from"] = Utf8(FOptions.hostId);
    frame["to"] = Utf8(FOptions.ownId);
    frame["type"] = Utf8(type);
    frame["payload"] = Utf8(payload);
    frame["computer_descr"] = "HOSTPC";
    frame["computer_name"] = "HOSTPC";
    frame["ipaddress_lan"] = "127.0.0.1";
    frame["ipaddress_public"] = "127.0.0.1";
    frame["organization_name"] = "";
    frame["device"] = "PC";
    frame["remoteversion"] = "4.8.0";
    frame["fullremoteversion"] = std::to_string(FOptions.hostVersion);
    frame["UseDefaultICE"] = "0";
    frame["remoteguid"] = Utf8(FOptions.hostGuid);
    frame["VideoCodec"] = "VP8";
    return ObjectText(frame);
}

void DesktopViewerTestLink::ViewerLine(const QString& line) {
    FViewerLines.append(line);
    const PipeJsonReader message(line);
    const QString verb = message.textOr("$.command");
    if (verb == QLatin1String("createsuccess")) {
        SendToHost("remote " + Utf8(message.textOr("$.type")) + " " + Base64(message.textOr("$.sdp").toUtf8()));
    } else if (verb == QLatin1String("candidate")) {
        SendToHost("cand " + Utf8(message.textOr("$.label")) + " " + Base64(message.textOr("$.id").toUtf8()) + " " +
                   Base64(message.textOr("$.candidate").toUtf8()));
    } else if (AnswerRequests) {
        AnswerAsMainProgram(verb, line);
    }
}

void DesktopViewerTestLink::AnswerAsMainProgram(const QString& verb, const QString& line) {
    const PipeJsonReader message(line);
    if (verb == QLatin1String("DISTOHOST")) {
        SendToViewer(PipeJson::write(PipeJson::command(QStringLiteral("ACTDONE"))));
    } else if (verb == QLatin1String("UPDSST")) {
        const QString name = message.textOr("$.img_name");
        if (name.isEmpty())
            return;
        FThumbnail = SharedMemorySection::readExisting(name, message.textOr("$.buff_size").toLongLong()).value_or(QByteArray());
        PipeJson::Object done = PipeJson::command(QStringLiteral("ACTDONE"));
        PipeJson::setText(done, "OP", QStringLiteral("UPDSST"));
        SendToViewer(PipeJson::write(done));
    } else if (verb == QLatin1String("CONTOHOST")) {
        PipeJson::Object reply = PipeJson::command(QStringLiteral("CONTOHOST"));
        PipeJson::setText(reply, "computer_name", QStringLiteral("HOSTPC"));
        PipeJson::setText(reply, "ServiceInstalled", QStringLiteral("0"));
        PipeJson::setText(reply, "device", QStringLiteral("PC"));
        PipeJson::setText(reply, "session_id", QStringLiteral("S-71"));
        PipeJson::setText(reply, "num_monitor", QStringLiteral("1"));
        PipeJson::setText(reply, "guid_host", FOptions.hostGuid);
        if (HoldSessionReply)
            FHeldSessionReply = PipeJson::write(reply);
        else
            SendToViewer(PipeJson::write(reply));
    } else if (verb == QLatin1String("Answer")) {
        // The main program sends the host "init" again: the host admits and offers anew.
        HostOffers(0);
    }
}

void DesktopViewerTestLink::ReleaseSessionReply() {
    HoldSessionReply = false;
    if (!FHeldSessionReply.isEmpty())
        SendToViewer(std::exchange(FHeldSessionReply, QString()));
}

std::optional<std::map<QString, QString>> DesktopViewerTestLink::ViewerRequest(const QString& verb, int from) const {
    for (int i = from; i < FViewerLines.size(); ++i) {
        const PipeJsonReader message(FViewerLines[i]);
        if (message.textOr("$.command") != verb)
            continue;
        std::map<QString, QString> values;
        if (const PipeJson::Object* object = message.find("$"))
            for (const auto& [key, value] : object->items())
                values[QString::fromStdString(key)] = PipeJsonReader::valueText(value);
        return values;
    }
    return std::nullopt;
}

bool DesktopViewerTestLink::WaitForRequest(const QString& verb, int from, std::chrono::milliseconds timeout) {
    return PumpUntil([&] { return ViewerRequest(verb, from).has_value(); }, timeout);
}

std::string DesktopViewerTestLink::WaitForHostLine(const std::string& prefix, std::size_t from,
                                                   std::chrono::milliseconds timeout) {
    std::string found;
    PumpUntil(
        [&] {
            for (std::size_t i = from; i < FHostLines.size(); ++i)
                if (FHostLines[i].rfind(prefix, 0) == 0) {
                    found = FHostLines[i];
                    return true;
                }
            return false;
        },
        timeout);
    return found;
}

std::optional<int> DesktopViewerTestLink::WaitForViewerExit(std::chrono::milliseconds timeout) {
    std::optional<int> code;
    PumpUntil(
        [&] {
            code = FViewer ? FViewer->waitForExit(0ms) : std::nullopt;
            return code.has_value();
        },
        timeout);
    return code;
}
