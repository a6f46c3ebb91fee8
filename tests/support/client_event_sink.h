#pragma once
// Routes every received-data event of a real-time client to one callback as (event name without
// "OnReceive", payload, sender), so that a test can record or print them all alike. Text arrives
// as UTF-8; a FOO list carries its type and "|" in front; a print chunk reads
// "id|chunk|chunks|size|checksum|" followed by its data.

#include "transport/webrtc_client_vcl.h"

#include <functional>

using TClientEventSink =
    std::function<void(const char* Event, const QByteArray& Payload, const TWebRtcClientVcl::TPeerRef& Sender)>;

inline void RouteReceivedEvents(TWebRtcClientVcl& Client, const TClientEventSink& Sink) {
    const auto bytes = [Sink](const char* name) {
        return [Sink, name](const TWebRtcClientVcl::TPeerRef& sender, const QByteArray& data) { Sink(name, data, sender); };
    };
    Client.EditEvents([&](TWebRtcClientEvents& events) {
        events.OnReceiveData = [Sink](const auto& sender, const QString& text) { Sink("Data", text.toUtf8(), sender); };
        events.OnReceiveDataByte = bytes("DataByte");
        events.OnReceiveFilesList = bytes("FilesList");
        events.OnReceiveFilesToDelete = bytes("FilesToDelete");
        events.OnReceiveFilesDeleted = bytes("FilesDeleted");
        events.OnReceiveFilesToSend = bytes("FilesToSend");
        events.OnReceiveFilesListFOO = [Sink](const auto& sender, QChar type, const QByteArray& data) {
            Sink("FilesListFOO", QString(type).toUtf8() + "|" + data, sender);
        };
        events.OnReceiveDesktopEvent = bytes("DesktopEvent");
        events.OnReceiveCliBoard = bytes("CliBoard");
        events.OnReceiveCliBoardHDROP = bytes("CliBoardHDROP");
        events.OnReceiveChatMessage = bytes("ChatMessage");
        events.OnReceiveCustomScreenIcon = bytes("CustomScreenIcon");
        events.OnReceiveFileToPrint = [Sink](const auto& sender, const QString& id, int chunk, int chunks, int size,
                                             const QString& checksum, const QByteArray& data) {
            Sink("FileToPrint",
                 QStringLiteral("%1|%2|%3|%4|%5|").arg(id).arg(chunk).arg(chunks).arg(size).arg(checksum).toUtf8() + data,
                 sender);
        };
    });
}
