// A peer of a standard WebRTC engine (werift, written in TypeScript), driven by the native tests in
// lines on standard input and reporting in lines on standard output, in the words of the test
// helper that drives our own library, so that the test relays between the two unchanged.
//
// Commands:  start <remote-id>   offer   remote <type> <base64 sdp>
//            cand <mline> <base64 mid> <base64 text>   send <channel 0-2> <size> <text|bin>
//            close   quit
// Events:    loaded   started 1   sdp <type> <base64>   cand <mline> <base64 mid> <base64 text>
//            open <label>   msg <first byte> <size> <fnv-1a hash>   sent <0|1>
//            channel-closed <label>   connection <state>   dtls <state>   closed
//
// It gathers host candidates on 127.0.0.1 only and asks no STUN server: the tests run it inside a
// network namespace that holds nothing but a loopback interface.

"use strict";

const readline = require("readline");
const { RTCPeerConnection } = require("werift");

const labels = ["DataChannel_", "DataChannelDE_", "DataChannelFB_"];
let peer = null;
const ownChannels = [];

function report(line) {
    process.stdout.write(line + "\n");
}

function base64(text) {
    return Buffer.from(text, "utf8").toString("base64");
}

function unbase64(text) {
    return Buffer.from(text, "base64").toString("utf8");
}

// The same content as the native helper's: the receiver can tell a whole message from a damaged one.
function patternMessage(channel, size) {
    const message = Buffer.alloc(size);
    if (size === 0) return message;
    message[0] = channel;
    let state = (Math.imul(size, 2654435761) + channel) >>> 0;
    for (let index = 1; index < size; ++index) {
        state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
        message[index] = state >>> 24;
    }
    return message;
}

function fnv1a(bytes) {
    let hash = 1469598103934665603n;  // the native helper's starting value
    for (const byte of bytes) hash = BigInt.asUintN(64, (hash ^ BigInt(byte)) * 0x100000001b3n);
    return hash.toString();
}

function pause(milliseconds) {
    return new Promise((resolve) => setTimeout(resolve, milliseconds));
}

function watch(channel) {
    channel.onopen = () => report("open " + channel.label);
    channel.onclose = () => report("channel-closed " + channel.label);
    channel.onmessage = (event) => {
        const bytes = typeof event.data === "string" ? Buffer.from(event.data, "utf8") : Buffer.from(event.data);
        report("msg " + (bytes.length > 0 ? bytes[0] : -1) + " " + bytes.length + " " + fnv1a(bytes));
    };
    if (channel.readyState === "open") report("open " + channel.label);
}

function start(remoteId) {
    peer = new RTCPeerConnection({
        iceServers: [],
        iceUseIpv6: false,
        iceAdditionalHostAddresses: ["127.0.0.1"],
    });
    peer.onicecandidate = ({ candidate }) => {
        if (!candidate || !candidate.candidate) return;
        report("cand " + (candidate.sdpMLineIndex || 0) + " " + base64(candidate.sdpMid || "") + " " + base64(candidate.candidate));
    };
    peer.connectionStateChange.subscribe((state) => {
        report("connection " + state);
        // The DTLS transport exists once connecting: its close is the end of the connection.
        if (state === "connecting")
            for (const transport of peer.dtlsTransports) transport.onStateChange.subscribe((dtls) => report("dtls " + dtls));
    });
    peer.ondatachannel = ({ channel }) => watch(channel);
    for (const prefix of labels) {
        const channel = peer.createDataChannel(prefix + remoteId, { ordered: true });
        ownChannels.push(channel);
        watch(channel);
    }
    report("started 1");
}

async function describe(type) {
    const description = type === "offer" ? await peer.createOffer() : await peer.createAnswer();
    await peer.setLocalDescription(description);
    report("sdp " + type + " " + base64(peer.localDescription.sdp));
}

async function handle(line) {
    const words = line.trim().split(/\s+/);
    switch (words[0]) {
        case "start":
            start(words[1] || "X");
            break;
        case "offer":
            await describe("offer");
            break;
        case "remote":
            await peer.setRemoteDescription({ type: words[1], sdp: unbase64(words[2]) });
            if (words[1] === "offer") await describe("answer");
            break;
        case "cand":
            await peer.addIceCandidate({
                sdpMLineIndex: Number(words[1]),
                sdpMid: unbase64(words[2]),
                candidate: unbase64(words[3]),
            });
            break;
        case "send": {
            const channel = ownChannels[Number(words[1]) % 3];
            const message = patternMessage(Number(words[1]), Number(words[2]));
            try {
                channel.send(words[3] === "text" ? message.toString("latin1") : message);
                report("sent 1");
            } catch (error) {
                report("sent 0");
            }
            break;
        }
        case "close":
            // As a browser closes: every channel (stream resets), the association (an ABORT),
            // then the rest. werift's own close stops its transport before its association, so
            // on its own nothing would leave and the other side would only hear silence.
            // werift hands packets to its socket after its promises settle: each step gets a
            // moment to leave before the next one closes what it goes through.
            for (const channel of ownChannels) channel.close();
            await pause(100);
            if (peer.sctpTransport) await peer.sctpTransport.sctp.abort();
            await pause(100);
            await peer.close();
            report("closed");
            break;
        case "quit":
            process.exit(0);
    }
}

// Commands run one after the other, in the order they came.
let queue = Promise.resolve();
readline.createInterface({ input: process.stdin }).on("line", (line) => {
    queue = queue.then(() => handle(line)).catch((error) => report("error " + String(error.message || error).replace(/\s+/g, " ")));
});
process.stdin.on("end", () => queue.then(() => process.exit(0)));
report("loaded");
