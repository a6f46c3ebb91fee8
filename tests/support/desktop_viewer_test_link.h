#pragma once
// The main program's side of a desktop viewer, for tests: starts the viewer program with the
// command line the main program writes, connects its pipe "desktopviewerpipe" + its pid (retried
// for up to 10 s, as the road does), greets it with the "HELLO" line the test gives, and relays
// signalling between it and a host helper of the two-process harness (peer_helpers/
// session_host_peer_helper.cpp): the helper's offer and candidates become relayed peer frames
// with the host's sender block, byte for byte as the signalling service delivers them; the
// viewer's "createsuccess" and "candidate" go back to the helper. The link answers as the main
// program does where a test does not care: "ACTDONE" to "DISTOHOST", the thumbnail of "UPDSST"
// read from shared memory and acknowledged, and to "Answer" the host offered again.
//
// Given a road (the main program's real link to its viewers), every line for the viewer goes
// through it instead: the road starts the viewer (StartViewerProcess) and greets it, and hands
// the viewer's lines back through ViewerSent.
//
// Every line the viewer sent is kept in order. Everything runs on the test's thread: Pump moves
// lines both ways; ViewerSent may be called from any thread.

#include "platform/pipe_client.h"
#include "tests/support/line_child_process.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct DesktopViewerTestLinkOptions {
    QString viewerProgram;
    QString hostHelper;
    std::map<std::string, std::string> viewerEnvironment;  // laid over the test's
    std::map<std::string, std::string> hostEnvironment;
    QString ownId = QStringLiteral("111111111");
    QString hostId = QStringLiteral("222222222");  // the helper's own id
    QString hostGuid = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    int32_t hostVersion = 40800001;
    std::function<void(const QString& line)> road;  // empty: the link's own pipe
};

class DesktopViewerTestLink {
public:
    explicit DesktopViewerTestLink(DesktopViewerTestLinkOptions options);
    ~DesktopViewerTestLink();

    // Starts the viewer as the main program does and connects its pipe; false when either fails.
    bool StartViewer(const QStringList& extraArguments = {});
    // Starts the viewer as the main program does, without connecting its pipe; its process id, 0
    // when it did not start.
    int StartViewerProcess(const QStringList& extraArguments = {});
    // A line the viewer sent over the road. Any thread.
    void ViewerSent(const QString& line);
    void SendToViewer(const QString& line);
    // Starts the host helper; false unless it loaded the library.
    bool StartHost();
    // The host admits this link's own id as its controller streaming `monitor` and offers.
    bool HostOffers(int monitor = 0);
    void KillHost();

    // Moves lines both ways for a short while.
    void Pump(std::chrono::milliseconds wait = std::chrono::milliseconds(20));
    // Pumps until `done` holds; the timeout is stretched in the sanitizer builds.
    template <class Done>
    bool PumpUntil(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // The viewer's lines so far, and the decoded values of the first one of `verb` from index
    // `from` on (its key -> text), nothing when none came.
    QStringList ViewerLines() const { return FViewerLines; }
    std::optional<std::map<QString, QString>> ViewerRequest(const QString& verb, int from = 0) const;
    bool WaitForRequest(const QString& verb, int from = 0,
                        std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // The helper's output lines so far; the first starting with prefix from `from` on ("" on timeout).
    const std::vector<std::string>& HostLines() const { return FHostLines; }
    std::string WaitForHostLine(const std::string& prefix, std::size_t from = 0,
                                std::chrono::milliseconds timeout = std::chrono::seconds(30));
    void SendToHost(const std::string& line);

    // What the link's "UPDSST" handling read from shared memory; empty before.
    QByteArray Thumbnail() const { return FThumbnail; }
    // Whether the pipe is still connected.
    bool PipeConnected() const { return FPipe && FPipe->isConnected(); }
    // The viewer's exit code once it left by itself within `timeout`.
    std::optional<int> WaitForViewerExit(std::chrono::milliseconds timeout);
    int ViewerPid() const { return FViewer ? FViewer->pid() : -1; }
    // Whether the link answers as the main program does (on by default).
    bool AnswerRequests = true;
    // Holds back the reply to the connection's registration ("CONTOHOST", which names the
    // session) until ReleaseSessionReply, as a slow web API would.
    bool HoldSessionReply = false;
    void ReleaseSessionReply();

private:
    void ViewerLine(const QString& line);
    void HostLine(const std::string& line);
    void AnswerAsMainProgram(const QString& verb, const QString& line);
    QString HostFrame(const QString& type, const QString& payload) const;

    DesktopViewerTestLinkOptions FOptions;
    std::unique_ptr<LineChildProcess> FViewer;
    std::unique_ptr<LineChildProcess> FHost;
    std::unique_ptr<PipeClient> FPipe;
    QString FPartial;
    QStringList FReceived;  // whole lines not yet handled
    std::mutex FRoadLock;
    QStringList FRoadReceived;  // under FRoadLock: lines of the road not yet handled
    QStringList FViewerLines;
    std::vector<std::string> FHostLines;
    QByteArray FThumbnail;
    QString FHeldSessionReply;
    bool FPipeClosed = false;
};

#include "tests/support/poll_until.h"
#include "tests/support/sanitizer_slowdown.h"

template <class Done>
bool DesktopViewerTestLink::PumpUntil(Done done, std::chrono::milliseconds timeout) {
    return PollUntil(done, [this] { Pump(); }, SanitizerScaled(timeout));
}
