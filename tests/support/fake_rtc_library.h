#pragma once
// A stand-in for the native real-time library, built as libZandrexQUOL.so into its own folder, for
// the tests that need the library to answer and to call back: it makes handles, remembers every
// call in a journal ("rtc_close pc=5 last=1"), keeps the callback records it was given, and lets
// the test deliver what the real library would (descriptions, candidates, ICE states, messages,
// streams, frames, statistics) from the test's own thread. It transports nothing.
//
// Use: UseFakeRtcLibrary() before the client is made (the client loads it through the program's
// loader), then AttachFakeRtcLibrary() for its state. The state lives inside the loaded library
// and goes when the library is unloaded; OnUnload lets a test keep the journal beyond that.

#include "native/quol/rtc.h"

#include <condition_variable>
#include <deque>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

struct FakeRtcPeerConnection {
    PeerConnectionCallback* Callback = nullptr;
    SDPCallback* Sdp = nullptr;  // the record of the latest offer, answer or set
    StatsCallback* Stats = nullptr;
    bool Closed = false;
    std::string LocalSdp;
    std::string RemoteType;
    std::string RemoteSdp;
    std::vector<std::string> RemoteCandidates;  // "mid|index|text"
};

struct FakeRtcChannel {
    rtc_handle Pc = 0;
    std::string Label;
    DCCallback* Callback = nullptr;
    int32_t Priority = 0;
    bool OpenedByRemote = false;
    bool Closed = false;
};

struct FakeRtcSent {
    rtc_handle Channel = 0;
    std::string Data;
    bool AsBytes = false;  // rtc_send_dataByte rather than rtc_send_data
};

// The deliveries to one paired connection (relay mode), guarded by the state's lock.
struct FakeRtcRelayLink {
    std::deque<std::pair<std::string, std::string>> Queue;  // label, message
    std::condition_variable Wake;
    std::condition_variable Idle;
    bool Stopping = false;
    bool Delivering = false;
    std::thread Thread;
};

struct FakeRtcState {
    std::mutex Lock;  // guards everything below; never held while a callback runs
    rtc_handle NextHandle = 1;
    std::vector<std::string> Journal;

    // What the library answers; a test may change these.
    int32_t CapturerCount = 1;
    int32_t DestroyFactoryResult = 0;
    bool AcceptSends = true;
    int32_t RefuseSends = 0;  // the next this many sends are refused, then AcceptSends holds again
    uint64_t BufferedAmount = 0;
    // The privacy screen's state as rtc_get_blackScreen_status reports it; activating and
    // deactivating the screen set it, a test may script it.
    bool BlackScreen = false;

    std::set<rtc_handle> Factories;
    std::map<rtc_handle, FakeRtcPeerConnection> PeerConnections;
    std::map<rtc_handle, FakeRtcChannel> Channels;
    std::map<rtc_handle, std::pair<std::string, std::string>> Descriptions;  // type, text
    std::map<rtc_handle, std::tuple<std::string, int32_t, std::string>> Candidates;
    std::map<rtc_handle, std::pair<rtc_handle, rtc_handle>> RemoteStreams;  // video and audio track
    std::map<rtc_handle, std::vector<VideoRendererCallback*>> Renderers;    // by track
    std::vector<FakeRtcSent> Sent;

    // Relay mode: each paired connection's partner, and the deliveries to each.
    std::map<rtc_handle, rtc_handle> RelayPartner;
    std::map<rtc_handle, std::unique_ptr<FakeRtcRelayLink>> RelayLinks;

    // Called with the journal when the library is unloaded.
    void (*UnloadHook)(void* Context, const std::vector<std::string>& Journal) = nullptr;
    void* UnloadContext = nullptr;

    ~FakeRtcState() {
        StopRelay();
        if (UnloadHook != nullptr)
            UnloadHook(UnloadContext, Journal);
    }

    rtc_handle NewHandle() { return NextHandle++; }

    // --- Test side ---------------------------------------------------------------------------
    std::vector<std::string> JournalLines() {
        std::lock_guard lock(Lock);
        return Journal;
    }
    // The journal lines of one entry point, in call order.
    std::vector<std::string> Calls(const std::string& Name) {
        std::lock_guard lock(Lock);
        std::vector<std::string> lines;
        for (const std::string& line : Journal)
            if (line == Name || line.rfind(Name + " ", 0) == 0)
                lines.push_back(line);
        return lines;
    }
    void ClearJournal() {
        std::lock_guard lock(Lock);
        Journal.clear();
        Sent.clear();
    }
    // The channel of that label, 0 when none.
    rtc_handle ChannelByLabel(const std::string& Label) {
        std::lock_guard lock(Lock);
        for (const auto& [handle, channel] : Channels)
            if (channel.Label == Label)
                return handle;
        return 0;
    }
    FakeRtcChannel Channel(rtc_handle Handle) {
        std::lock_guard lock(Lock);
        return Channels[Handle];
    }
    FakeRtcPeerConnection PeerConnection(rtc_handle Pc) {
        std::lock_guard lock(Lock);
        return PeerConnections[Pc];
    }
    std::vector<FakeRtcSent> SentMessages() {
        std::lock_guard lock(Lock);
        return Sent;
    }

    // What the real library would deliver, delivered on the calling thread.
    void DeliverMessage(rtc_handle Channel, const std::string& Bytes) {
        DCCallback* callback = nullptr;
        {
            std::lock_guard lock(Lock);
            callback = Channels[Channel].Callback;
        }
        if (callback != nullptr && callback->receive_message != nullptr)
            callback->receive_message(callback->arg, reinterpret_cast<const uint8_t*>(Bytes.data()),
                                      int32_t(Bytes.size()));
    }
    // An offer or answer created for Pc (through the SDP record of its latest create call).
    void DeliverCreatedDescription(rtc_handle Pc, const std::string& Type, const std::string& Text, bool Failed = false) {
        SDPCallback* callback = nullptr;
        rtc_handle description = 0;
        {
            std::lock_guard lock(Lock);
            callback = PeerConnections[Pc].Sdp;
            if (!Failed) {
                description = NewHandle();
                Descriptions[description] = {Type, Text};
            }
        }
        if (callback != nullptr && callback->create_sdp != nullptr)
            callback->create_sdp(callback->arg, description, Failed ? 1 : 0);
    }
    // A description handle whose type and text the test chooses, as a callback would hand it.
    rtc_handle MakeDescription(const std::string& Type, const std::string& Text) {
        std::lock_guard lock(Lock);
        const rtc_handle description = NewHandle();
        Descriptions[description] = {Type, Text};
        return description;
    }
    rtc_handle MakeCandidate(const std::string& Mid, int32_t Index, const std::string& Text) {
        std::lock_guard lock(Lock);
        const rtc_handle candidate = NewHandle();
        Candidates[candidate] = {Mid, Index, Text};
        return candidate;
    }
    void DeliverCandidate(rtc_handle Pc, const std::string& Mid, int32_t Index, const std::string& Text) {
        const rtc_handle candidate = MakeCandidate(Mid, Index, Text);
        if (PeerConnectionCallback* callback = PeerCallback(Pc); callback && callback->generate_icecandidate)
            callback->generate_icecandidate(callback->arg, candidate);
    }
    void DeliverIceState(rtc_handle Pc, int32_t State) {
        if (PeerConnectionCallback* callback = PeerCallback(Pc); callback && callback->icestate_changed)
            callback->icestate_changed(callback->arg, State);
    }
    // A remote stream with a video track (and an audio track) arrives on Pc; returns the stream.
    rtc_handle DeliverRemoteStream(rtc_handle Pc) {
        rtc_handle stream = 0;
        {
            std::lock_guard lock(Lock);
            stream = NewHandle();
            const rtc_handle video = NewHandle();
            RemoteStreams[stream] = {video, NewHandle()};
        }
        if (PeerConnectionCallback* callback = PeerCallback(Pc); callback && callback->add_stream)
            callback->add_stream(callback->arg, stream);
        return stream;
    }
    void DeliverRemoveStream(rtc_handle Pc, rtc_handle Stream) {
        if (PeerConnectionCallback* callback = PeerCallback(Pc); callback && callback->remove_stream)
            callback->remove_stream(callback->arg, Stream);
    }
    // The remote side opens a channel on Pc; returns it.
    rtc_handle DeliverRemoteChannel(rtc_handle Pc, const std::string& Label) {
        rtc_handle channel = 0;
        {
            std::lock_guard lock(Lock);
            channel = NewHandle();
            Channels[channel] = {Pc, Label, nullptr, 0, true, false};
        }
        if (PeerConnectionCallback* callback = PeerCallback(Pc); callback && callback->open_datachannel)
            callback->open_datachannel(callback->arg, channel);
        return channel;
    }
    rtc_handle VideoTrackOfStream(rtc_handle Stream) {
        std::lock_guard lock(Lock);
        return RemoteStreams[Stream].first;
    }
    // One frame to every renderer of Track.
    void DeliverFrame(rtc_handle Track, const uint8_t* Frame, int32_t Width, int32_t Height) {
        std::vector<VideoRendererCallback*> renderers;
        {
            std::lock_guard lock(Lock);
            renderers = Renderers[Track];
        }
        for (VideoRendererCallback* renderer : renderers)
            if (renderer->render_frame != nullptr)
                renderer->render_frame(renderer->arg, Frame, Width, Height);
    }
    void DeliverStatsItem(rtc_handle Pc, const char* Id, int64_t Timestamp, const char* Type, const char* Key,
                          const char* Value) {
        StatsCallback* callback = nullptr;
        {
            std::lock_guard lock(Lock);
            callback = PeerConnections[Pc].Stats;
        }
        if (callback != nullptr && callback->get_stats != nullptr)
            callback->get_stats(callback->arg, callback->pc, Id, Timestamp, Type, Key, Value);
    }

    // --- Relay mode -----------------------------------------------------------------------------
    // Pairs two connections: what either sends reaches the other (see the top of this file).
    void Relay(rtc_handle PcA, rtc_handle PcB) {
        std::lock_guard lock(Lock);
        RelayPartner[PcA] = PcB;
        RelayPartner[PcB] = PcA;
        StartRelayLink(PcA);
        StartRelayLink(PcB);
    }
    // Ends every pairing and its delivery threads (also done when the library is unloaded).
    void StopRelay() {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(Lock);
            RelayPartner.clear();
            for (auto& [pc, link] : RelayLinks) {
                link->Stopping = true;
                link->Wake.notify_all();
                threads.push_back(std::move(link->Thread));
            }
        }
        for (std::thread& thread : threads)
            if (thread.joinable())
                thread.join();
        std::lock_guard lock(Lock);
        RelayLinks.clear();
    }
    // Called by a send under Lock: queues the message for the partner of the channel's connection.
    void RelaySent(const FakeRtcChannel& Channel, const std::string& Message) {
        const auto partner = RelayPartner.find(Channel.Pc);
        if (partner == RelayPartner.end())
            return;
        const auto link = RelayLinks.find(partner->second);
        if (link == RelayLinks.end() || link->second->Stopping)
            return;
        link->second->Queue.emplace_back(Channel.Label, Message);
        link->second->Wake.notify_all();
    }
    // Called by rtc_close under Lock (held in `lock`): drops what waits for Pc and waits for a
    // delivery to it in progress, unless that delivery is the caller.
    void CloseRelayLink(rtc_handle Pc, std::unique_lock<std::mutex>& lock) {
        const auto found = RelayLinks.find(Pc);
        if (found == RelayLinks.end())
            return;
        FakeRtcRelayLink& link = *found->second;
        link.Queue.clear();
        if (link.Thread.get_id() != std::this_thread::get_id())
            link.Idle.wait(lock, [&] { return !link.Delivering; });
    }

private:
    void StartRelayLink(rtc_handle Pc) {
        std::unique_ptr<FakeRtcRelayLink>& link = RelayLinks[Pc];
        if (link)
            return;
        link = std::make_unique<FakeRtcRelayLink>();
        link->Thread = std::thread([this, Pc, current = link.get()] { RelayLoop(Pc, *current); });
    }
    // The receiving side's channel of that label, opened as the remote side's when it has none;
    // 0 when the connection is closed. Under Lock.
    rtc_handle RemoteChannel(rtc_handle Pc, const std::string& Label, bool& Opened) {
        if (PeerConnections[Pc].Closed)
            return 0;
        for (const auto& [handle, channel] : Channels)
            if (channel.Pc == Pc && channel.Label == Label && channel.OpenedByRemote)
                return channel.Closed ? 0 : handle;
        const rtc_handle channel = NewHandle();
        Channels[channel] = {Pc, Label, nullptr, 0, true, false};
        Opened = true;
        return channel;
    }
    void RelayLoop(rtc_handle Pc, FakeRtcRelayLink& Link) {
        std::unique_lock lock(Lock);
        for (;;) {
            Link.Wake.wait(lock, [&] { return Link.Stopping || !Link.Queue.empty(); });
            if (Link.Stopping)
                return;
            auto [label, message] = std::move(Link.Queue.front());
            Link.Queue.pop_front();
            bool opened = false;
            const rtc_handle channel = RemoteChannel(Pc, label, opened);
            if (channel == 0)
                continue;
            PeerConnectionCallback* connection = PeerConnections[Pc].Callback;
            Link.Delivering = true;
            lock.unlock();
            if (opened && connection != nullptr && connection->open_datachannel != nullptr)
                connection->open_datachannel(connection->arg, channel);
            lock.lock();
            DCCallback* callback = Channels[channel].Callback;
            lock.unlock();
            if (callback != nullptr && callback->receive_message != nullptr)
                callback->receive_message(callback->arg, reinterpret_cast<const uint8_t*>(message.data()),
                                          int32_t(message.size()));
            lock.lock();
            Link.Delivering = false;
            Link.Idle.notify_all();
        }
    }

    PeerConnectionCallback* PeerCallback(rtc_handle Pc) {
        std::lock_guard lock(Lock);
        const auto found = PeerConnections.find(Pc);
        return found != PeerConnections.end() ? found->second.Callback : nullptr;
    }
};

// The folder holding the fake library under the real library's file name.
inline const char* FakeRtcLibraryFolder() { return ZR_FAKE_RTC_FOLDER; }

// The state of the loaded fake library; null when it is not loaded.
inline FakeRtcState* AttachFakeRtcLibrary() {
    const std::string path = std::string(ZR_FAKE_RTC_FOLDER) + "/libZandrexQUOL.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return nullptr;
    auto* stateOf = reinterpret_cast<FakeRtcState* (*)()>(dlsym(handle, "zr_fake_rtc_state"));
    FakeRtcState* state = stateOf != nullptr ? stateOf() : nullptr;
    dlclose(handle);  // the loader's own reference keeps it loaded
    return state;
}
