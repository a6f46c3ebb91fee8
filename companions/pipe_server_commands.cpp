// The table of commands the companion programs send to the pipe server.

#include "companions/pipe_server_commands.h"

#include "companions/clip_change_documents.h"
#include "companions/companion_enquiries.h"
#include "companions/pipe_server.h"
#include "companions/pipe_server_command_log.h"
#include "companions/pipe_server_peer_commands.h"
#include "companions/tray_messages.h"
#include "foundation/app_exit.h"
#include "foundation/global_vars.h"
#include "foundation/pipe_json.h"
#include "foundation/program_log.h"
#include "transport/peer_interface.h"

#include <QFileInfo>
#include <QHash>
#include <thread>

namespace {

using Handler = void (*)(const PipeCommand&);

// A hook slot of the server, or a log line when the part that fills it has not.
template <class Slot>
Slot HookOrLog(const PipeCommand& c, Slot PipeServerHooks::*slot) {
    Slot hook = c.server.hooks().*slot;
    if (!hook)
        PipeCommandLog(c.command + QStringLiteral(" not handled: nothing receives it"));
    return hook;
}

void Terminate(const PipeCommand&) {
    GF_WriteLog(QStringLiteral("[PipeServerOnDataIn] TERMINATE RECEIVED "), true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the command's own pause: paces, waits for nothing
    AppExit(0);
}

void GiveMeInvite(const PipeCommand& c) {
    if (auto hook = HookOrLog(c, &PipeServerHooks::SendInviteToInboxViewer))
        hook();
}

void ConnectWithCode(const PipeCommand& c) {
    auto hook = HookOrLog(c, &PipeServerHooks::ConnectwithConnectionCodeFromInboxViewer);
    if (!hook)
        return;
    auto value = [&](const char* key) { return c.json.textOr(std::string("$.") + key); };
    hook({.id = value("id"), .code = value("code"), .AllowFileSharing = value("AllowFileSharing"),
          .AllowOnlyVieving = value("AllowOnlyVieving"), .ShareClipboard = value("ShareClipboard"),
          .NeedApprovation = value("NeedApprovation")});
}

void DeleteById(const PipeCommand& c) {
    if (auto hook = HookOrLog(c, &PipeServerHooks::DeleteInvite))
        hook(c.json.textOr("$.id"));
}

void DeleteAll(const PipeCommand& c) {
    if (auto hook = HookOrLog(c, &PipeServerHooks::DeleteInvite))
        hook(QString());
}

void WakeUpMe(const PipeCommand& c) {
    if (!c.json.has("$.handle"))
        return;
    const qint64 handle = PipeIntOrZero(c.json.textOr("$.handle"));
    if (handle != 0)
        c.server.withForm([&](IMainFormInterface& form) { form.SetAppInForeground(uint64_t(handle)); });
}

void CommandLine(const PipeCommand& c) {
    if (const auto cmdln = c.json.text("$.cmdln"))
        c.server.ResultCMD = *cmdln;
}

void WakeUp(const PipeCommand& c) {
    PipeCommandLog(QStringLiteral("WAKEUP"));
    c.server.withForm([](IMainFormInterface& form) { form.BringAppToFront(false); });
}

void ProxyInfo(const PipeCommand& c) {
    if (!c.json.has("$.found"))
        return;
    TPipeServer& server = c.server;
    server.ProxyFound = -1;
    if (PipeIntOrZero(c.json.textOr("$.found")) != 1) {
        server.ProxyFound = 0;
        NoteProxyInfoAnswer();
        return;
    }
    // The port is stored before the flag that ends the enquiry's wait, so the waiter reads this
    // answer's port and not the one before.
    if (const auto port = c.json.text("$.proxy_port"))
        server.ProxyPort = int32_t(PipeIntOrZero(*port));
    if (const auto host = c.json.text("$.proxy_host")) {
        server.ProxyHost = *host;
        server.ProxyFound = 1;
        NoteProxyInfoAnswer();
    }
}

void DropTargetAnswer(const PipeCommand& c) {
    const std::optional<QString> peer = c.json.text("$.peer");
    const std::optional<QString> path = c.json.text("$.droppath");
    NoteDropTargetAnswer(peer, path);
    if (peer)
        c.server.IdPeer = *peer;
    if (path)
        c.server.DropPath = *path;
}

void Quit(const PipeCommand& c) {
    PipeCommandLog(QStringLiteral("REQQUIT "));
    c.server.withForm([](IMainFormInterface& form) { form.CloseFromTaskBar(); });
}

void ManageService(const PipeCommand& c) {
    PipeCommandLog(QStringLiteral("REQDISERVICE "));
    c.server.withForm([](IMainFormInterface& form) { form.ManageZandrexService(); });
}

void Logout(const PipeCommand& c) {
    PipeCommandLog(QStringLiteral("REQLOGOUT "));
    c.server.withForm([](IMainFormInterface& form) { form.AutoLogoff(); });
}

void SafeModeTask(const PipeCommand& c) {
    PipeCommandLog(QStringLiteral("GC_CRTSKRE "));
    if (c.json.textOr("$.success") == QLatin1String("1"))
        c.server.withForm([](IMainFormInterface& form) { form.RebootPCinSafeMode(); });
}

void ClipboardText(const PipeCommand& c) {
    const QString text = c.json.textOr("$.txt");
    if (!text.isEmpty())
        c.server.withForm([&](IMainFormInterface& form) { form.SendClipBoardTXTToPeers(text); });
}

void ClipboardFiles(const PipeCommand& c) {
    if (c.server.primaryForm().expired() || !c.json.has("$.files"))
        return;
    const ClipChangeDocuments documents = BuildClipChangeDocuments(c.json);
    if (documents.inputCount == 0)
        return;
    if (documents.current.isEmpty()) {
        PipeCommandLog(QStringLiteral("[CLIPCHANGE] EX message not built"), true);
        return;
    }
    c.server.withForm([&](IMainFormInterface& form) { form.SendClipBoardFileToPeers(documents.current, documents.older); });
}

// A file the file-transfer viewer names with its peer, when that peer is a host behind a desktop
// viewer, stops in that viewer; any other in this program's engine.
void AbortDragAndDropFile(const PipeCommand& c) {
    const QString id = c.json.textOr("$.idfile");
    if (id.isEmpty())
        return;
    c.server.withForm([&](IMainFormInterface& form) {
        const QString peer = c.json.textOr("$.peer");
        std::shared_ptr<IPeer> known;
        if (!peer.isEmpty() && !form.GetPeer(peer, known) && StopFileInViewer(c, peer, id))
            return;
        form.StopTransferDragAndDropFile(id);
    });
}

// Only the printer program may order a print: from anyone else a path would make the host send
// any file the program can read to the controller.
bool FromPrinterProgram(const PipeCommand& c) {
    if (c.server.clients().has(c.connectionId, TCT_ZRPRINT))
        return true;
    PipeCommandLog(QStringLiteral("%1 ignored: connection %2 is not the printer program").arg(c.command).arg(c.connectionId), true);
    return false;
}

bool PrinterStopped(const PipeCommand& c) {
    return c.server.primaryForm().get(true, [](IMainFormInterface& form) { return form.IsSendFileControlPrinterStopped(); });
}

void Print(const PipeCommand& c) {
    if (!FromPrinterProgram(c))
        return;
    PipeCommandLog(QStringLiteral("PRINT ") + c.message);
    if (const auto path = c.json.text("$.PATH")) {
        // Only a regular file with a document in it is worth offering to a controller.
        const QFileInfo file(*path);
        if (!file.isFile()) {
            PipeCommandLog(QStringLiteral("PRINT- File not exists: ") + *path);
        } else if (file.size() == 0) {
            PipeCommandLog(QStringLiteral("PRINT- Empty file: ") + *path);
        } else if (!PrinterStopped(c)) {
            PipeCommandLog(QStringLiteral("SendFileToControlPrinter ") + *path);
            c.server.withForm([&](IMainFormInterface& form) { form.SendFileToControlPrinter(*path); });
        }
    } else {
        PipeCommandLog(QStringLiteral("PATH void "));
    }
    c.server.SendREcivedToVARivozov();
}

void SpoolerStart(const PipeCommand& c) {
    if (!FromPrinterProgram(c))
        return;
    c.server.SendREcivedToVARivozov();
    if (PrinterStopped(c))
        return;
    PipeCommandLog(QStringLiteral("SPOOLERSTART: ShowRemotePrinterWindow"));
    c.server.withForm([](IMainFormInterface& form) { form.ShowRemotePrinterWindow(0, 0, 0, 0); });
}

void SpoolerEnd(const PipeCommand& c) {
    if (!FromPrinterProgram(c))
        return;
    c.server.SendREcivedToVARivozov();
    PipeCommandLog(QStringLiteral("GSPOOLEREND "));
}

// The pipe bridge ("CLIPIPE") gets its tray menu (RESTICHICON) as the reply.
void WhoIAm(const PipeCommand& c) {
    static const char* const kAddNames[] = {"CHAT", "INBOX", "PIPE", "CLIREW", "ZRPRINT", "TCT_ZRPRPRW"};
    const std::optional<CT_ClientType> type = ClientTypeFromWhoIAm(c.json.textOr("$.clienttype"));
    if (!type)
        return;
    PipeCommandLog(QStringLiteral(" AddClient ") + QLatin1String(kAddNames[int(*type)]));
    c.server.AddClient(c.connectionId, *type);
    if (*type == TCT_CLIPIPE)
        GF_SetPipeAppTrayIconMenu();
}

// Another instance of the program was started and woke this one instead.
void WakeUpFromAnotherInstance(const PipeCommand& c) {
    PipeCommandLog(QStringLiteral("WAKEUPNEO ") + c.json.textOr("$.op"));
    if (c.json.textOr("$.op") == QLatin1String("REOPEN"))
        ShowAlreadyRunningBalloon();
    c.server.withForm([](IMainFormInterface& form) { form.BringAppToFront(false); });
}

// The pending target is the program's own (GV_AutoConnectID / GV_AutoConnectPassword), the one
// the connect button reads: a password kept anywhere else would never reach the connection.
void ConnectToHost(const PipeCommand& c) {
    PipeCommandLog(QStringLiteral("CONNTOHOST ") + c.json.textOr("$.idremote"));
    if (const auto id = c.json.text("$.idremote"))
        GV_AutoConnectID = *id;
    if (const auto password = c.json.text("$.password"))
        GV_AutoConnectPassword = *password;
    const QString id = GV_AutoConnectID.get();
    if (id.isEmpty() || GV_AutoConnectPassword.get().isEmpty())
        return;
    c.server.withForm([&](IMainFormInterface& form) {
        form.Seted_IDTargetHost(id);
        GV_AutoConnectID = QString();
        form.ClickConnettiButton(nullptr);
    });
}

void WhatToPrint(const PipeCommand& c) {
    const std::optional<QString> path = c.server.takePendingPrintFile();
    if (!path) {
        PipeCommandLog(QStringLiteral(" GC_WHTOPRINT file to print void"), true);
        return;
    }
    PipeJson::Object object = PipeJson::command(QStringLiteral("PRTHIFI"));
    PipeJson::setText(object, "file", *path);
    PipeCommandLog(QStringLiteral("Send GC_WHTOPRINT "));
    c.server.SendMSgToClient(TCT_ZRPRPRW, PipeJson::write(object));
}

const QHash<QString, Handler>& Table() {
    static const QHash<QString, Handler> table = {
        {QStringLiteral("GIVEMEINVITE"), GiveMeInvite},
        {QStringLiteral("TERMINATE"), Terminate},
        {QStringLiteral("OTPCONN"), ConnectWithCode},
        {QStringLiteral("DELETEBYID"), DeleteById},
        {QStringLiteral("DELETEALL"), DeleteAll},
        {QStringLiteral("WAKEUPME"), WakeUpMe},
        {QStringLiteral("SENDCHATMSG"), ForwardChatMessage},
        {QStringLiteral("COMMANDLINE"), CommandLine},
        {QStringLiteral("WAKEUP"), WakeUp},
        {QStringLiteral("PROXYINFO"), ProxyInfo},
        {QStringLiteral("REQMOTCB"), DropTargetAnswer},
        {QStringLiteral("REQQUIT"), Quit},
        {QStringLiteral("REQDISERVICE"), ManageService},
        {QStringLiteral("REQLOGOUT"), Logout},
        {QStringLiteral("WAKEUPNEO"), WakeUpFromAnotherInstance},
        {QStringLiteral("CRTSKRE"), SafeModeTask},
        {QStringLiteral("CLIPCHANGETXT"), ClipboardText},
        {QStringLiteral("CLIPCHANGE"), ClipboardFiles},
        {QStringLiteral("ABORTCLIP"), AbortClipboardFiles},
        {QStringLiteral("ABORTDDF"), AbortDragAndDropFile},
        {QStringLiteral("RECLFI"), FetchClipboardFile},
        {QStringLiteral("PRINT"), Print},
        {QStringLiteral("SPOOLERSTART"), SpoolerStart},
        {QStringLiteral("SPOOLEREND"), SpoolerEnd},
        {QStringLiteral("WHOIAM"), WhoIAm},
        {QStringLiteral("CONNTOHOST"), ConnectToHost},
        {QStringLiteral("WHTOPRINT"), WhatToPrint},
    };
    return table;
}

}  // namespace

void RunPipeCommand(const PipeCommand& c) {
    if (const Handler handler = Table().value(c.command))
        handler(c);
}
