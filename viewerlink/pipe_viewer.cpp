#include "viewerlink/pipe_viewer.h"

#include "foundation/outside_json_reader.h"
#include "foundation/pipe_json.h"
#include "foundation/program_log.h"

#include <chrono>
#include <exception>

namespace {

std::atomic<uint64_t> LastSerial{0};

}  // namespace

TPipeViewer::TPipeViewer(const QString& IDRemoteHost, const QString& DBPath, uint64_t MHandle, PipeViewerEvents events)
    : serial(++LastSerial),
      _IDHost(IDRemoteHost),
      _pathDB(DBPath),
      _MHandle(MHandle),
      FEvents(std::move(events)),
      FPipe(PipeClientOptions{
          .lineEnd = QStringLiteral("\r\n"),
          .delivery = PipeDelivery::ReaderThread,
          .events = {.connected = [this] { DoOnConnected(); },
                     .dataIn = [this](const QString& text, bool eol) { DoOnDataIn(text, eol); },
                     .disconnected = [this] { DoOnDisconnected(); }},
          .log = [](const QString& text) { GF_WriteLog(text, true); },
      }) {}

TPipeViewer::~TPipeViewer() { FPipe.disconnect(); }

bool TPipeViewer::HoldsLineEnd(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

QString TPipeViewer::pipeName() const { return QStringLiteral("desktopviewerpipe") + QString::number(_pid.load()); }

bool TPipeViewer::TryToConnect() {
    if (FPipe.isConnected())
        return false;
    try {
        return FPipe.connect(pipeName(), kPipeTimeout);
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TPipeViewer.TryToConnect] EX ") + QString::fromUtf8(e.what()), true);
        return false;
    }
}

bool TPipeViewer::SendLine(const QString& text) {
    if (text.isEmpty())
        return false;
    if (TPipeViewer::HoldsLineEnd(text)) {
        GF_WriteLog(QStringLiteral("[TPipeViewer.SendLine] refused a text holding a line end for ") + _IDHost + QStringLiteral(": ") +
                        OutsideTextForLog(text, 80),
                    true);
        return false;
    }
    // A viewer that takes nothing for kPipeTimeout is stuck: waiting longer would hold the sender
    // (often the main thread) for nothing.
    const auto deadline = std::chrono::steady_clock::now() + kPipeTimeout;
    for (;;) {
        const PipeSendResult result = FPipe.sendLine(text);
        if (result.ok())
            return true;
        if (result.status != PipeSendStatus::WouldBlock || std::chrono::steady_clock::now() >= deadline) {
            GF_WriteLog(QStringLiteral("[TPipeViewer.SendLine] ") + _IDHost + QStringLiteral(" ") + result.errorText, true);
            return false;
        }
        FPipe.waitWritable(std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
    }
}

bool TPipeViewer::SendCommand(const QString& verb, const char* where) {
    try {
        const QString text = PipeJson::write(PipeJson::command(verb));
        return !text.isEmpty() && SendLine(text);
    } catch (const std::exception& e) {
        if (where)
            GF_WriteLog(QLatin1String(where) + QStringLiteral(" EX ") + QString::fromUtf8(e.what()), true);
        return false;
    }
}

// Its error is dropped silently, as it always was.
bool TPipeViewer::SendShow() { return SendCommand(QStringLiteral("GOFOGRD"), nullptr); }

bool TPipeViewer::SendAddedToAddressBook() {
    return SendCommand(QStringLiteral("TABADD"), "[TPipeViewer.SendAddedToAddressBook]");
}

bool TPipeViewer::SendDiscconectAndClose() {
    changeState([](PipeViewerState& state) { state._ending_asked = true; });
    return SendCommand(QStringLiteral("DISEXT"), "[TPipeViewer.SendDiscconectAndClose]");
}

bool TPipeViewer::SendHostOffline() { return SendCommand(QStringLiteral("HOSTOFF"), "[TPipeViewer.SendHostOffline]"); }

bool TPipeViewer::SendReceiveFileAndSendToCliboard(const QString& namefile, int64_t filesize) {
    try {
        PipeJson::Object message = PipeJson::command(QStringLiteral("RECLFI"));
        PipeJson::setText(message, "namefile", namefile);
        PipeJson::setNumber(message, "filesize", filesize);
        const QString text = PipeJson::write(message);
        return !text.isEmpty() && SendLine(text);
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TPipeViewer.SendReceiveFileAndSendToCliboard] EX ") + QString::fromUtf8(e.what()), true);
        return false;
    }
}

bool TPipeViewer::SendStopFile(const QString& idFile) {
    try {
        PipeJson::Object message = PipeJson::command(QStringLiteral("STOPFILE"));
        PipeJson::setText(message, "idfile", idFile);
        const QString text = PipeJson::write(message);
        return !text.isEmpty() && SendLine(text);
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TPipeViewer.SendStopFile] EX ") + QString::fromUtf8(e.what()), true);
        return false;
    }
}

void TPipeViewer::DoOnConnected() {
    QString hello;
    try {
        if (FEvents.greeting)
            hello = FEvents.greeting(*this);
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TPipeViewer.DoOnConnected] EX: ") + QString::fromUtf8(e.what()), true);
        return;
    }
    if (!hello.isEmpty())
        SendLine(hello);
}

void TPipeViewer::DoOnDataIn(const QString& text, bool eol) {
    _completeMSG += text;
    if (!eol)
        return;
    const QString line = std::exchange(_completeMSG, QString());
    if (FEvents.request) {
        FEvents.request(*this, line);
        return;
    }
    GF_WriteLog(QStringLiteral("[TPipeViewer.DoOnDataIn] ") + _IDHost + QStringLiteral(" ") + OutsideTextForLog(line), false);
}

void TPipeViewer::DoOnDisconnected() {
    _completeMSG.clear();
    if (FEvents.disconnected)
        FEvents.disconnected(*this);
}
