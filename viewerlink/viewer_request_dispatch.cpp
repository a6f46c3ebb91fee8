#include "viewerlink/viewer_request_dispatch.h"

#include "foundation/outside_json_reader.h"
#include "foundation/pipe_json.h"
#include "foundation/program_log.h"
#include "foundation/session_log_lines.h"
#include "foundation/video_quality.h"
#include "viewerlink/viewer_request_messages.h"

#include <QHash>
#include <exception>
#include <limits>

namespace {

const QString kDataIn = QStringLiteral("[TPipeViewer.DataIn] ");

struct Request {
    IViewerRequestPorts& ports;
    const PipeJsonReader& json;
    const QString& line;

    QString value(const char* key) const { return json.textOr(std::string("$.") + key); }
    bool has(const char* key) const { return json.has(std::string("$.") + key); }
    template <class Call>
    void window(Call&& call) const {
        ports.Window().with(std::forward<Call>(call));
    }
};

using Handler = void (*)(const Request&);

int32_t IntOrZero32(const QString& text) {
    const int64_t value = ViewerIntOrZero(text);
    return value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max() ? 0 : int32_t(value);
}

void ToForeground(const Request& r, const char* key) {
    const int64_t handle = ViewerIntOrZero(r.value(key));
    if (handle != 0)
        r.window([&](IMainFormInterface& form) { form.SetAppInForeground(uint64_t(handle)); });
}

void WakeUpMe(const Request& r) { ToForeground(r, "handle"); }
void SetMeForeground(const Request& r) { ToForeground(r, "WinHandle"); }

void UpdateSessionThumbnail(const Request& r) {
    const ViewerSenderFacts facts = r.ports.SenderFacts();
    r.ports.StoreThumbnail({.hostId = r.value("id"),
                            .secondsPassed = IntOrZero32(r.value("time_passed")),
                            .sectionName = r.value("img_name"),
                            .bufferSize = ViewerIntOrZero(r.value("buff_size")),
                            .width = facts.thumbnailWidth,
                            .height = facts.thumbnailHeight});
}

void OpenChat(const Request& r) { r.ports.OpenChat(r.value("id")); }
void CreateChat(const Request& r) { r.ports.CreateChatRoom(r.value("id")); }

void DisableNotePrompt(const Request& r) {
    r.window([](IMainFormInterface& form) { form.disablePromptFotNoteAtTheEndOfsession(); });
}

void AddNote(const Request& r) {
    const QString session = r.value("id_session");
    const QString note = r.value("note");
    if (session.isEmpty() || note.isEmpty())
        return;
    const bool success = r.ports.Window().get(false, [&](IMainFormInterface& form) { return form.AddNoteToSession(session, note); });
    r.ports.Reply(NoteDoneReply(success));
}

void ForwardChatMessage(const Request& r) { r.ports.ForwardToChat(r.line); }
void ForwardFileTransfer(const Request& r) { r.ports.ForwardToFileViewer(r.line); }

void Rights(const Request& r) {
    const auto right = [&](const char* key, bool PipeViewerState::*field) {
        if (r.has(key)) {
            const bool granted = r.value(key) == QLatin1String("1");
            r.ports.ChangeLinkState([&](PipeViewerState& state) { state.*field = granted; });
        }
    };
    right("AllowControl", &PipeViewerState::_allowControl);
    right("AllowFileSharing", &PipeViewerState::_allowFileSharing);
    right("ShareClipboard", &PipeViewerState::_shareClipboard);
}

void AnswerAgain(const Request& r) {
    const std::optional<TZRTCVideoQualty> asked = VideoQualityFromName(r.value("VideoQuality"));
    if (asked && (*asked == VQ_Poor || *asked == VQ_Lower || *asked == VQ_Medium || *asked == VQ_Highest))
        r.ports.ChangeLinkState([&](PipeViewerState& state) { state._VideoQuality = *asked; });
    const TZRTCVideoQualty quality = r.ports.LinkState()._VideoQuality;
    const QString id = r.value("id");
    r.window([&](IMainFormInterface& form) { form.Answer(id, quality); });
}

// The frame goes out whole or not at all: a socket never gets half a message.
void SendSignalling(const Request& r, const QString& tag, const BuiltViewerText& frame) {
    if (!frame.ok()) {
        GF_WriteLog(kDataIn + tag + QLatin1Char(' ') + OutsideTextForLog(frame.error), true);
        return;
    }
    r.window([&](IMainFormInterface& form) { form.SendToSocketServer(frame.text); });
}

void CreateSuccess(const Request& r) {
    GF_WriteLog(kDataIn + QStringLiteral("GC_CREATESUCCESS "), false);
    SendSignalling(r, QStringLiteral("GC_CREATESUCCESS"),
                   CreateSuccessFrame(r.ports.SenderFacts(), r.ports.LinkHostId(), r.value("type"), r.value("sdp")));
}

void Candidate(const Request& r) {
    SendSignalling(r, QStringLiteral("GC_MSGT_CANDIDATE"),
                   CandidateFrame(r.ports.SenderFacts(), r.ports.LinkHostId(), r.value("label"), r.value("id"),
                                  r.value("candidate")));
}

// DoControlConnectToHost
void ControlConnectToHost(const Request& r) {
    const QString id = r.value("id");
    if (id.isEmpty())
        return;
    const std::optional<ControlledHost> host = r.ports.ControlConnectToHost(id);
    if (!host)
        return;
    r.ports.ChangeLinkState([&](PipeViewerState& state) {
        if (state._guid_host.isEmpty())
            state._guid_host = host->guid_host;
        state._host_name = host->computer_name;
    });
    GF_WriteLog(SessionStartLine({.role = QStringLiteral("host"), .id = id, .name = host->computer_name},
                                 host->ipaddress_public, host->ipaddress_lan),
                false);
    r.ports.Reply(ControlConnectReply(*host, r.ports.SenderFacts().isOnBook));
}

void DisconnectFromHost(const Request& r) {
    const QString target = r.value("target_host_id");
    const QString session = r.value("session_id");
    const QString effective = QString::number(ViewerIntOrZero(r.value("effective_time")));
    const PipeViewerState state = r.ports.LinkState();
    GF_WriteLog(SessionEndLine({.role = QStringLiteral("host"), .id = target, .name = state._host_name},
                               ViewerIntOrZero(r.value("effective_time")),
                               state._ending_asked ? QStringLiteral("ended by this program")
                                                   : QStringLiteral("the desktop viewer was closed")),
                false);
    r.window([&](IMainFormInterface& form) { form.SendDisconnectHostToServer(target, session, effective); });
    r.ports.Reply(ActDoneReply());
}

// DoGetADBGRoup
void AddressBookGroups(const Request& r) {
    const std::optional<QString> answer = r.ports.AddressBookGroups();
    if (!answer)
        return;
    const auto groups = ReadAddressBookGroups(*answer);
    if (!groups) {
        GF_WriteLog(QStringLiteral("[TPipeViewer.DoGetADBGRoup] EX the answer is not a JSON object: ") +
                        OutsideTextForLog(*answer, 80),
                    false);
        return;
    }
    r.ports.Reply(GroupsReply(*groups));
}

void AddToAddressBook(const Request& r) {
    const QString host = r.value("idhost");
    const QString password = r.value("passwordhost");
    const QString group = r.value("idgroup");
    r.window([&](IMainFormInterface& form) { form.AddHostToAddressBook2(host, password, group); });
}

void PrepareClipboardFiles(const Request& r) {
    const QString type = r.value("clipboardtype");
    if (type == QLatin1String("CLIPTXT")) {
        const QString text = r.value("txt");
        if (!text.isEmpty())
            r.ports.SendClipTextToFileViewer(text);
        return;
    }
    if (type != QLatin1String("CLIPFILE"))
        return;
    const BuiltViewerText message = ClipFilesMessage(r.json, r.ports.SenderFacts());
    if (message.ok())
        r.ports.ForwardToFileViewer(message.text);
}

void InviteToConnect(const Request& r) {
    GF_WriteLog(kDataIn + OutsideTextForLog(r.line), false);
    const QString host = r.value("idhost");
    if (!host.isEmpty())
        r.window([&](IMainFormInterface& form) { form.SendInviteToConnect2(host); });
}

void BringToFront(const Request& r) {
    r.window([](IMainFormInterface& form) { form.BringAppToFront(false); });
}

void PrintReceivedFile(const Request& r) {
    const QString file = r.value("FileName");
    if (file.isEmpty())
        return;
    const QString title = r.value("TitleDoc");
    GF_WriteLog(kDataIn + QStringLiteral("PrintRecivedFile ") + OutsideTextForLog(title, 100) + QLatin1Char(' ') +
                    OutsideTextForLog(file, 300),
                false);
    r.window([&](IMainFormInterface& form) { form.PrintRecivedFile(title, file); });
}

void PrintProgress(const Request& r) {
    const QString op = r.value("op");
    if (op.isEmpty())
        return;
    const int32_t progress = IntOrZero32(r.value("Progress"));
    const int32_t sending = IntOrZero32(r.value("Sendign"));
    const int32_t toSend = IntOrZero32(r.value("ToSend"));
    r.window([&](IMainFormInterface& form) { form.SendingfileToPrint(op, progress, sending, toSend); });
}

// DoRegConnectionStats
void ConnectionStats(const Request& r) {
    const ConnectionStatsReport report{.RemoteHost = r.value("RemoteHost"),
                                       .GuidHost = r.value("GuidHost"),
                                       .RemoteIP = r.value("RemoteIP"),
                                       .RemoteCandidateType = r.value("RemoteCandidateType"),
                                       .RemoteCandidateIp = r.value("RemoteCandidateIp"),
                                       .RemoteCandidateProtocol = r.value("RemoteCandidateProtocol"),
                                       .LocalCandidateType = r.value("LocalCandidateType"),
                                       .LocalCandidateIp = r.value("LocalCandidateIp"),
                                       .LocalCandidateProtocol = r.value("LocalCandidateProtocol")};
    if (report.RemoteHost.isEmpty() || report.GuidHost.isEmpty() || report.RemoteCandidateType.isEmpty())
        return;
    r.ports.ChangeLinkState([](PipeViewerState& state) { state._id_stats.clear(); });
    const std::optional<QString> id = r.ports.RegisterConnectionStats(report);
    if (id)
        r.ports.ChangeLinkState([&](PipeViewerState& state) { state._id_stats = *id; });
}

const QHash<QString, Handler>& Handlers() {
    static const QHash<QString, Handler> handlers{
        {QStringLiteral("WAKEUPME"), WakeUpMe},
        {QStringLiteral("UPDSST"), UpdateSessionThumbnail},
        {QStringLiteral("OPENCHAT"), OpenChat},
        {QStringLiteral("DISNOTE"), DisableNotePrompt},
        {QStringLiteral("ADDNOTE"), AddNote},
        {QStringLiteral("CRECHAT"), CreateChat},
        {QStringLiteral("RECEIVECHATMSG"), ForwardChatMessage},
        {QStringLiteral("RIGHTS"), Rights},
        {QStringLiteral("Answer"), AnswerAgain},
        {QStringLiteral("createsuccess"), CreateSuccess},
        {QStringLiteral("candidate"), Candidate},
        {QStringLiteral("CONTOHOST"), ControlConnectToHost},
        {QStringLiteral("DISTOHOST"), DisconnectFromHost},
        {QStringLiteral("GRPADB"), AddressBookGroups},
        {QStringLiteral("ADDTAB"), AddToAddressBook},
        {QStringLiteral("FILETRANS"), ForwardFileTransfer},
        {QStringLiteral("PREPARECLIPFILE"), PrepareClipboardFiles},
        {QStringLiteral("INVCON"), InviteToConnect},
        {QStringLiteral("GOFOGRD"), BringToFront},
        {QStringLiteral("SEMEFO"), SetMeForeground},
        {QStringLiteral("REFTOP"), PrintReceivedFile},
        {QStringLiteral("REPREV"), PrintProgress},
        {QStringLiteral("CONSTAT"), ConnectionStats},
    };
    return handlers;
}

}  // namespace

int64_t ViewerIntOrZero(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? int64_t(value) : 0;
}

void DispatchViewerRequest(IViewerRequestPorts& ports, const QString& line) {
    const PipeJsonReader json(line);
    if (!json.isObject())
        return;
    const std::optional<QString> verb = json.text("$.command");
    if (!verb)
        return;
    const Handler handler = Handlers().value(*verb, nullptr);
    if (!handler)
        return;
    try {
        handler(Request{.ports = ports, .json = json, .line = line});
    } catch (const std::exception& error) {
        GF_WriteLog(kDataIn + OutsideTextForLog(*verb, 40) + QStringLiteral(" EX ") + QString::fromUtf8(error.what()), true);
    }
}
