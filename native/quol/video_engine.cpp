#include "native/quol/video_engine.h"

#include "native/quol/library_worker.h"
#include "native/quol/media_stream.h"
#include "native/quol/peer_connection.h"
#include "native/quol/quol_log.h"
#include "native/quol/rtc_factory.h"
#include "native/quol/screen_source.h"
#include "platform/x_monitor_list.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace quol {
namespace {

std::atomic<std::uint32_t> GSessionNumber{0};

HandleTable& table() { return HandleTable::instance(); }

template <typename T>
std::shared_ptr<T> find(Handle handle, HandleKind kind) {
    return table().find<T>(handle, kind);
}

std::shared_ptr<VideoSource> sourceOf(Handle handle) { return find<VideoSource>(handle, HandleKind::VideoSource); }

std::shared_ptr<VideoSender> senderOf(Handle handle) {
    const auto sender = find<RtpSender>(handle, HandleKind::RtpSender);
    return sender ? sender->sender.lock() : nullptr;
}

PeerVideo* videoOf(const std::shared_ptr<PeerConnection>& peer) { return peer ? peer->video() : nullptr; }

Handle addSource(const std::shared_ptr<VideoSource>& source) {
    if (!source)
        return 0;
    source->start();
    return table().add(HandleKind::VideoSource, source);
}

}  // namespace

void VideoEngine::setSessionNumber(std::uint32_t session) { GSessionNumber = session; }

std::string VideoEngine::displayName() {
    const std::uint32_t session = GSessionNumber;
    if (session > 0)
        return ":" + std::to_string(session - 1);
    const char* display = std::getenv("DISPLAY");
    return display ? display : "";
}

int VideoEngine::capturerCount() { return static_cast<int>(ListXMonitors(displayName()).size()); }

Handle VideoEngine::createScreenSource(int fps, const ScreenCaptureOptions& options) {
    if (!RtcFactory::initGStreamer())
        return 0;
    return addSource(ScreenSource::create(displayName(), fps > 0 ? fps : 30, options));
}

Handle VideoEngine::createVirtualSource(int width, int height, int fps, CaptureCallbacks callbacks) {
    if (!RtcFactory::initGStreamer())
        return 0;
    return addSource(VirtualSource::create(width, height, fps, std::move(callbacks)));
}

void VideoEngine::destroySource(Handle source) {
    // A track may keep the source object alive: its privacy screen goes now, so a stopped stream
    // never leaves the host's screen black with nothing left to switch it off through.
    const auto found = table().take<VideoSource>(source, HandleKind::VideoSource);
    if (!found)
        return;
    found->deactivatePrivacy();
    // From inside the source's own capture (the program's capture callback ends it): the capture
    // returns to the source first, so the stop, and the source's end with the last reference,
    // happen on the library's worker.
    if (found->onCaptureThread())
        LibraryWorker::instance().post([found] { found->stop(); });
    else
        found->stop();
}

bool VideoEngine::activatePrivacy(Handle source, std::string message, std::string title) {
    const auto found = sourceOf(source);
    if (found)
        found->activatePrivacy(std::move(message), std::move(title));
    return found != nullptr;
}

bool VideoEngine::deactivatePrivacy(Handle source) {
    const auto found = sourceOf(source);
    if (found)
        found->deactivatePrivacy();
    return found != nullptr;
}

bool VideoEngine::privacyOn(Handle source) {
    const auto found = sourceOf(source);
    return found && found->privacyOn();
}

bool VideoEngine::setFps(Handle source, int fps) {
    const auto found = sourceOf(source);
    return found && found->setFps(fps);
}

bool VideoEngine::setMonitor(Handle source, int monitor) {
    const auto found = sourceOf(source);
    return found && found->setMonitor(monitor);
}

Handle VideoEngine::createStream(Handle factory, const std::string& label) {
    if (!find<RtcFactory>(factory, HandleKind::Factory))
        return 0;
    auto stream = std::make_shared<MediaStream>();
    stream->label = label;
    return table().add(HandleKind::MediaStream, stream);
}

bool VideoEngine::destroyStream(Handle stream) {
    const auto found = table().take<MediaStream>(stream, HandleKind::MediaStream);
    if (!found)
        return false;
    std::lock_guard guard(found->lock);
    for (const Handle track : found->tracks)
        table().take<VideoTrack>(track, HandleKind::VideoTrack);
    return true;
}

Handle VideoEngine::createVideoTrack(Handle factory, Handle source, const std::string& label) {
    const auto found = sourceOf(source);
    if (!found || !find<RtcFactory>(factory, HandleKind::Factory))
        return 0;
    return table().add(HandleKind::VideoTrack, std::make_shared<VideoTrack>(VideoTrack{label, found, nullptr}));
}

bool VideoEngine::addTrack(Handle stream, Handle track) {
    const auto found = find<MediaStream>(stream, HandleKind::MediaStream);
    if (!found || !find<VideoTrack>(track, HandleKind::VideoTrack))
        return false;
    std::lock_guard guard(found->lock);
    if (std::find(found->tracks.begin(), found->tracks.end(), track) == found->tracks.end())
        found->tracks.push_back(track);
    return true;
}

bool VideoEngine::removeTrack(Handle stream, Handle track) {
    const auto found = find<MediaStream>(stream, HandleKind::MediaStream);
    if (!found)
        return false;
    std::lock_guard guard(found->lock);
    return std::erase(found->tracks, track) > 0;
}

Handle VideoEngine::streamTrack(Handle stream, int kind) {
    const auto found = find<MediaStream>(stream, HandleKind::MediaStream);
    if (!found || kind != 0)
        return 0;
    std::lock_guard guard(found->lock);
    for (const Handle track : found->tracks)
        if (find<VideoTrack>(track, HandleKind::VideoTrack))
            return track;
    return 0;
}

bool VideoEngine::addRenderer(Handle track, VideoRenderer renderer) {
    const auto found = find<VideoTrack>(track, HandleKind::VideoTrack);
    if (!found)
        return false;
    if (found->renderers) {
        found->renderers->add(std::move(renderer));
        return true;
    }
    const auto source = found->source.lock();
    if (!source)
        return false;
    source->addRenderer(std::move(renderer));
    return true;
}

bool VideoEngine::addStream(Handle peer, Handle stream) {
    const auto connection = find<PeerConnection>(peer, HandleKind::PeerConnection);
    PeerVideo* video = videoOf(connection);
    const auto found = find<MediaStream>(stream, HandleKind::MediaStream);
    return video && found && video->addStream(*found);
}

Handle VideoEngine::senderForTrack(Handle peer, Handle track) {
    const auto connection = find<PeerConnection>(peer, HandleKind::PeerConnection);
    PeerVideo* video = videoOf(connection);
    return video ? video->senderFor(track) : 0;
}

bool VideoEngine::setSenderLimits(Handle sender, int minBitrate, int maxBitrate, int maxFramerate) {
    const auto found = senderOf(sender);
    if (!found)
        return false;
    found->setSenderLimits(minBitrate, maxBitrate, maxFramerate);
    return true;
}

bool VideoEngine::setConnectionLimits(Handle peer, const BitrateLimits& limits) {
    const auto connection = find<PeerConnection>(peer, HandleKind::PeerConnection);
    PeerVideo* video = videoOf(connection);
    if (!video)
        return false;
    video->setConnectionLimits(limits);
    return true;
}

std::string VideoEngine::senderCodec(Handle sender) {
    const auto found = senderOf(sender);
    return found ? found->codecName() : "";
}

int VideoEngine::senderBitrate(Handle sender) {
    const auto found = senderOf(sender);
    return found ? found->targetBitrate() : 0;
}

}  // namespace quol
