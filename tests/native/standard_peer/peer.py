# A peer of a second standard WebRTC engine (aiortc, Python, from Debian), driven exactly like
# peer.js: the same commands on standard input, the same events on standard output.
#
# aiortc gathers no candidate on loopback and does not trickle: its candidates travel inside its
# description, and it is told to gather on 127.0.0.1 only (the namespace the tests run it in holds
# nothing but its loopback interface).
#
# It also receives video, which peer.js does not decode: "probe <x> <y>..." names points of the
# picture, and each decoded frame is reported as "frame <width> <height> <r,g,b>...", the colour
# at each point as the engine's own decoder and its converter to RGB (BT.601) give it.
#
# aiortc hands a video frame to its decoder only when the first packet of the next frame arrives,
# a whole frame interval after the frame itself was complete. "prompt" makes it hand each frame on
# at its last packet (the RTP marker), as browsers' engines do, for measuring what a viewer waits;
# each frame report then follows "arrived <monotonic microseconds>", when the frame was complete.
# Every frame report follows "decoded <monotonic microseconds>", when the decoder gave the frame
# (before its conversion to RGB for the probes).
#
# An answer picks the first codec of the offer's m-line, as browsers' engines answer; aiortc takes
# the order of the rtpmap lines instead, which the program's codec ordering leaves as they are.

import asyncio
import base64
import sys
import time

import aioice.ice
from aiortc import RTCConfiguration, RTCPeerConnection, RTCSessionDescription
from aiortc.jitterbuffer import JitterBuffer, JitterFrame
from aiortc import sdp
from aiortc.sdp import candidate_from_sdp

aioice.ice.get_host_addresses = lambda use_ipv4, use_ipv6: ["127.0.0.1"]

LABELS = ["DataChannel_", "DataChannelDE_", "DataChannelFB_"]
peer = None
own_channels = []
probes = []
arrivals = {}  # a frame's time stamp (counted from the first frame's) -> when it was complete


def report(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def encode(text):
    return base64.b64encode(text.encode("utf-8")).decode("ascii")


def decode(text):
    return base64.b64decode(text).decode("utf-8")


# The same content as the native helper's: the receiver can tell a whole message from a damaged one.
def pattern_message(channel, size):
    message = bytearray(size)
    if size == 0:
        return bytes(message)
    message[0] = channel
    state = (size * 2654435761 + channel) & 0xFFFFFFFF
    for index in range(1, size):
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        message[index] = state >> 24
    return bytes(message)


def fnv1a(data):
    value = 1469598103934665603
    for byte in data:
        value = ((value ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return str(value)


def watch(channel):
    channel.on("open", lambda: report("open " + channel.label))
    channel.on("close", lambda: report("channel-closed " + channel.label))

    def on_message(message):
        data = message.encode("utf-8") if isinstance(message, str) else bytes(message)
        report("msg %d %d %s" % (data[0] if data else -1, len(data), fnv1a(data)))

    channel.on("message", on_message)
    if channel.readyState == "open":
        report("open " + channel.label)


async def watch_video(track):
    while True:
        try:
            frame = await track.recv()
        except Exception:  # the track ended
            return
        decoded = time.monotonic_ns() // 1000
        picture = frame.reformat(format="rgb24")
        plane = picture.planes[0]
        pixels = memoryview(plane)  # no copy of the whole picture: a few points are read
        colours = []
        for x, y in probes:
            if x < picture.width and y < picture.height:
                at = y * plane.line_size + x * 3
                colours.append("%d,%d,%d" % (pixels[at], pixels[at + 1], pixels[at + 2]))
        arrived = arrivals.pop(frame.pts, None)
        for older in [stamp for stamp in arrivals if stamp < (frame.pts or 0)]:
            del arrivals[older]  # frames the decoder dropped
        if arrived is not None:
            report("arrived %d" % arrived)
        report("decoded %d" % decoded)
        report("frame %d %d %s" % (picture.width, picture.height, " ".join(colours)))


def codecs_in_mline_order():
    parse = sdp.SessionDescription.parse

    def parse_in_order(text):
        description = parse(text)
        for media in description.media:
            if media.kind in ["audio", "video"]:
                place = {payload: index for index, payload in enumerate(media.fmt)}
                media.rtp.codecs.sort(key=lambda codec: place.get(codec.payloadType, len(place)))
        return description

    sdp.SessionDescription.parse = staticmethod(parse_in_order)


codecs_in_mline_order()


def hand_on_at_marker():
    held_rule = JitterBuffer._remove_frame
    first_timestamp = []

    def completed_frame(buffer):
        packets = []
        for count in range(buffer.capacity):
            packet = buffer._packets[(buffer._origin + count) % buffer.capacity]
            if packet is None or (packets and packet.timestamp != packets[0].timestamp):
                return None
            packets.append(packet)
            if packet.marker:
                buffer.remove(count + 1)
                return JitterFrame(data=b"".join(x._data for x in packets), timestamp=packets[0].timestamp)
        return None

    def remove_frame(self, sequence_number):
        if not self._is_video:
            return held_rule(self, sequence_number)
        frame = completed_frame(self) or held_rule(self, sequence_number)
        if frame is not None:
            # The receiver counts time stamps from its first frame's.
            if not first_timestamp:
                first_timestamp.append(frame.timestamp)
            arrivals[(frame.timestamp - first_timestamp[0]) & 0xFFFFFFFF] = time.monotonic_ns() // 1000
        return frame

    JitterBuffer._remove_frame = remove_frame


def start(remote_id):
    global peer
    peer = RTCPeerConnection(RTCConfiguration(iceServers=[]))

    @peer.on("connectionstatechange")
    def on_state():
        report("connection " + peer.connectionState)
        # The DTLS transport exists once connecting: its close is the end of the connection.
        if peer.connectionState == "connecting" and peer.sctp:
            dtls = peer.sctp.transport
            dtls.on("statechange", lambda: report("dtls " + dtls.state))

    peer.on("datachannel", watch)

    @peer.on("track")
    def on_track(track):
        if track.kind == "video":
            report("video 1")
            asyncio.ensure_future(watch_video(track))

    for prefix in LABELS:
        channel = peer.createDataChannel(prefix + remote_id, ordered=True)
        own_channels.append(channel)
        watch(channel)
    report("started 1")


async def describe(kind):
    description = await (peer.createOffer() if kind == "offer" else peer.createAnswer())
    await peer.setLocalDescription(description)
    report("sdp %s %s" % (kind, encode(peer.localDescription.sdp)))


async def handle(words):
    command = words[0] if words else ""
    if command == "start":
        start(words[1] if len(words) > 1 else "X")
    elif command == "offer":
        await describe("offer")
    elif command == "remote":
        await peer.setRemoteDescription(RTCSessionDescription(sdp=decode(words[2]), type=words[1]))
        if words[1] == "offer":
            await describe("answer")
    elif command == "cand":
        text = decode(words[3])
        candidate = candidate_from_sdp(text.split(":", 1)[1] if text.startswith("candidate:") else text)
        candidate.sdpMLineIndex = int(words[1])
        candidate.sdpMid = decode(words[2])
        await peer.addIceCandidate(candidate)
    elif command == "send":
        channel = own_channels[int(words[1]) % 3]
        message = pattern_message(int(words[1]), int(words[2]))
        try:
            channel.send(message.decode("latin1") if words[3] == "text" else message)
            report("sent 1")
        except Exception:
            report("sent 0")
    elif command == "probe":
        numbers = [int(word) for word in words[1:]]
        probes[:] = list(zip(numbers[0::2], numbers[1::2]))
    elif command == "prompt":
        hand_on_at_marker()
        report("prompt 1")
    elif command == "close":
        await peer.close()
        report("closed")
    elif command == "quit":
        sys.exit(0)


async def main():
    loop = asyncio.get_running_loop()
    reader = asyncio.StreamReader()
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
    report("loaded")
    # Commands run one after the other, in the order they came.
    while True:
        line = await reader.readline()
        if not line:
            break
        try:
            await handle(line.decode("utf-8").split())
        except SystemExit:
            raise
        except Exception as error:
            report("error " + " ".join(str(error).split()))


asyncio.run(main())
