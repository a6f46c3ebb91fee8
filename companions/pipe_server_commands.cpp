// The table of commands the companion programs send to the pipe server.

#include "companions/pipe_server.h"

#include "companions/clip_change_documents.h"
#include "foundation/app_exit.h"
#include "foundation/pipe_json.h"
#include "foundation/program_log.h"

#include <QFileInfo>
#include <thread>

namespace {

const QString kLogPrefix = QStringLiteral("[TPipeServer.PipeServerOnDataIn] ");

void Log(const QString& text, bool forced = false) { GF_WriteLog(kLogPrefix + text, forced); }

qint64 IntOrZero(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

bool IsPrinterCommand(const QString& command) {
    return command == QLatin1String("PRINT") || command == QLatin1String("SPOOLERSTART") || command == QLatin1String("SPOOLEREND");
}

}  // namespace

void TPipeServer::dispatch(int connectionId, const QString& command, const PipeJsonReader& json, const QString& message) {
    if (command == QLatin1String("TERMINATE")) {
        onTerminate();
    } else if (command == QLatin1String("WAKEUPME")) {
        if (!json.has("$.handle"))
            return;
        const qint64 handle = IntOrZero(json.textOr("$.handle"));
        if (handle != 0)
            withForm([&](IMainFormInterface& form) { form.SetAppInForeground(uint64_t(handle)); });
    } else if (command == QLatin1String("COMMANDLINE")) {
        if (const auto cmdln = json.text("$.cmdln"))
            ResultCMD = *cmdln;
    } else if (command == QLatin1String("WAKEUP")) {
        Log(QStringLiteral("WAKEUP"));
        withForm([](IMainFormInterface& form) { form.BringAppToFront(false); });
    } else if (command == QLatin1String("PROXYINFO")) {
        onProxyInfo(json);
    } else if (command == QLatin1String("REQMOTCB")) {
        if (const auto peer = json.text("$.peer"))
            IdPeer = *peer;
        if (const auto path = json.text("$.droppath"))
            DropPath = *path;
    } else if (command == QLatin1String("REQQUIT")) {
        Log(QStringLiteral("REQQUIT "));
        withForm([](IMainFormInterface& form) { form.CloseFromTaskBar(); });
    } else if (command == QLatin1String("REQDISERVICE")) {
        Log(QStringLiteral("REQDISERVICE "));
        withForm([](IMainFormInterface& form) { form.ManageZandrexService(); });
    } else if (command == QLatin1String("REQLOGOUT")) {
        Log(QStringLiteral("REQLOGOUT "));
        withForm([](IMainFormInterface& form) { form.AutoLogoff(); });
    } else if (command == QLatin1String("CRTSKRE")) {
        Log(QStringLiteral("GC_CRTSKRE "));
        if (json.textOr("$.success") == QLatin1String("1"))
            withForm([](IMainFormInterface& form) { form.RebootPCinSafeMode(); });
    } else if (command == QLatin1String("CLIPCHANGETXT")) {
        const QString text = json.textOr("$.txt");
        if (!text.isEmpty())
            withForm([&](IMainFormInterface& form) { form.SendClipBoardTXTToPeers(text); });
    } else if (command == QLatin1String("CLIPCHANGE")) {
        onClipChange(json);
    } else if (command == QLatin1String("ABORTDDF")) {
        const QString id = json.textOr("$.idfile");
        if (!id.isEmpty())
            withForm([&](IMainFormInterface& form) { form.StopTransferDragAndDropFile(id); });
    } else if (IsPrinterCommand(command)) {
        onPrint(connectionId, command, json, message);
    } else if (command == QLatin1String("WHOIAM")) {
        onWhoIAm(connectionId, json);
    } else if (command == QLatin1String("CONNTOHOST")) {
        onConnectToHost(json);
    } else if (command == QLatin1String("WHTOPRINT")) {
        onWhatToPrint();
    }
}

void TPipeServer::onTerminate() {
    GF_WriteLog(QStringLiteral("[PipeServerOnDataIn] TERMINATE RECEIVED "), true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    AppExit(0);
}

void TPipeServer::onProxyInfo(const PipeJsonReader& json) {
    if (!json.has("$.found"))
        return;
    ProxyFound = -1;
    if (IntOrZero(json.textOr("$.found")) != 1) {
        ProxyFound = 0;
        return;
    }
    if (const auto host = json.text("$.proxy_host")) {
        ProxyHost = *host;
        ProxyFound = 1;
    }
    if (const auto port = json.text("$.proxy_port"))
        ProxyPort = int32_t(IntOrZero(*port));
}

void TPipeServer::onWhoIAm(int connectionId, const PipeJsonReader& json) {
    static const char* const kAddNames[] = {"CHAT", "INBOX", "PIPE", "CLIREW", "ZRPRINT", "TCT_ZRPRPRW"};
    const std::optional<CT_ClientType> type = ClientTypeFromWhoIAm(json.textOr("$.clienttype"));
    if (!type)
        return;
    Log(QStringLiteral(" AddClient ") + QLatin1String(kAddNames[int(*type)]));
    AddClient(connectionId, *type);
}

// Only the printer program may order a print: from anyone else a path would make the host send
// any file the program can read to the controller.
void TPipeServer::onPrint(int connectionId, const QString& command, const PipeJsonReader& json, const QString& message) {
    if (!FClients.has(connectionId, TCT_ZRPRINT)) {
        Log(QStringLiteral("%1 ignored: connection %2 is not the printer program").arg(command).arg(connectionId), true);
        return;
    }
    auto stopped = [this] { return primaryForm().get(true, [](IMainFormInterface& form) { return form.IsSendFileControlPrinterStopped(); }); };
    if (command == QLatin1String("SPOOLERSTART")) {
        SendREcivedToVARivozov();
        if (!stopped()) {
            Log(QStringLiteral("SPOOLERSTART: ShowRemotePrinterWindow"));
            withForm([](IMainFormInterface& form) { form.ShowRemotePrinterWindow(0, 0, 0, 0); });
        }
        return;
    }
    if (command == QLatin1String("SPOOLEREND")) {
        SendREcivedToVARivozov();
        Log(QStringLiteral("GSPOOLEREND "));
        return;
    }
    Log(QStringLiteral("PRINT ") + message);
    if (const auto path = json.text("$.PATH")) {
        if (!QFileInfo::exists(*path)) {
            Log(QStringLiteral("PRINT- File not exists: ") + *path);
        } else if (!stopped()) {
            Log(QStringLiteral("SendFileToControlPrinter ") + *path);
            withForm([&](IMainFormInterface& form) { form.SendFileToControlPrinter(*path); });
        }
    } else {
        Log(QStringLiteral("PATH void "));
    }
    SendREcivedToVARivozov();
}

void TPipeServer::onWhatToPrint() {
    QString path;
    {
        std::lock_guard lock(FPrintLock);
        if (!FPendingPrintFiles.empty()) {
            path = FPendingPrintFiles.front();
            FPendingPrintFiles.pop_front();
        }
    }
    if (path.isNull()) {
        Log(QStringLiteral(" GC_WHTOPRINT file to print void"), true);
        return;
    }
    PipeJson::Object object = PipeJson::command(QStringLiteral("PRTHIFI"));
    PipeJson::setText(object, "file", path);
    Log(QStringLiteral("Send GC_WHTOPRINT "));
    SendMSgToClient(TCT_ZRPRPRW, PipeJson::write(object));
}

void TPipeServer::onConnectToHost(const PipeJsonReader& json) {
    if (const auto id = json.text("$.idremote"))
        PendingTargetId = *id;
    if (const auto password = json.text("$.password"))
        PendingTargetPassword = *password;
    const QString id = PendingTargetId.get();
    if (id.isEmpty() || PendingTargetPassword.get().isEmpty())
        return;
    withForm([&](IMainFormInterface& form) {
        form.Seted_IDTargetHost(id);
        PendingTargetId = QString();
        form.ClickConnettiButton(nullptr);
    });
}

void TPipeServer::onClipChange(const PipeJsonReader& json) {
    if (primaryForm().expired() || !json.has("$.files"))
        return;
    const ClipChangeDocuments documents = BuildClipChangeDocuments(json);
    if (documents.inputCount == 0)
        return;
    if (documents.current.isEmpty()) {
        Log(QStringLiteral("[CLIPCHANGE] EX message not built"), true);
        return;
    }
    withForm([&](IMainFormInterface& form) { form.SendClipBoardFileToPeers(documents.current, documents.older); });
}
