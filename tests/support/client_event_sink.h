#pragma once
// Routes every kind of received message of a real-time client to one callback as (the name its
// event had, without "OnReceive"; payload; sender), so that a test can record or print them all
// alike. Text arrives as UTF-8; a FOO list carries its type and "|" in front; a print chunk reads
// "id|chunk|chunks|size|checksum|" followed by its data.

#include "transport/webrtc_client_vcl.h"

#include <functional>

using TClientEventSink =
    std::function<void(const char* Event, const QByteArray& Payload, const TWebRtcClientVcl::TPeerRef& Sender)>;

inline void RouteReceivedEvents(TWebRtcClientVcl& Client, const TClientEventSink& Sink) {
    using TPeerRef = TWebRtcClientVcl::TPeerRef;
    auto router = std::make_shared<DataChannelRouter>();
    const auto bytes = [&]<class Kind>(const char* name) {
        router->on<Kind>([Sink, name](const TPeerRef& sender, const Kind& m) { Sink(name, m.Data, sender); });
    };
    router->on<received::Text>([Sink](const TPeerRef& sender, const received::Text& m) {
        Sink("Data", m.Data.toUtf8(), sender);
    });
    bytes.operator()<received::FileChunk>("DataByte");
    bytes.operator()<received::FilesList>("FilesList");
    bytes.operator()<received::FilesToDelete>("FilesToDelete");
    bytes.operator()<received::FilesDeleted>("FilesDeleted");
    bytes.operator()<received::FilesToSend>("FilesToSend");
    router->on<received::FilesListOO>([Sink](const TPeerRef& sender, const received::FilesListOO& m) {
        Sink("FilesListFOO", QString(m.ListType).toUtf8() + "|" + m.Data, sender);
    });
    bytes.operator()<received::DesktopEvent>("DesktopEvent");
    bytes.operator()<received::Clipboard>("CliBoard");
    bytes.operator()<received::ClipboardFiles>("CliBoardHDROP");
    bytes.operator()<received::Chat>("ChatMessage");
    bytes.operator()<received::PointerIcon>("CustomScreenIcon");
    router->on<received::PrintChunk>([Sink](const TPeerRef& sender, const received::PrintChunk& m) {
        const TPrintChunk& c = m.Chunk;
        Sink("FileToPrint",
             QStringLiteral("%1|%2|%3|%4|%5|")
                     .arg(c.IdFile)
                     .arg(c.Chunk)
                     .arg(c.NumChunk)
                     .arg(c.ChunkSize)
                     .arg(c.Checksum)
                     .toUtf8() +
                 c.Data,
             sender);
    });
    Client.EditEvents([&](TWebRtcClientEvents& events) { events.Received = std::move(router); });
}
