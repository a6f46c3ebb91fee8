#pragma once
// The controller's side of a connection, from the request to connect to a host's nine-digit ID
// until the desktop-viewer program takes over: the request checks, where-is-host with the host's
// second factor, the evaluation, "init" with the chosen quality, and the connection attempt with
// the modal progress dialog. Main thread, except the attempts, which run one after the other on
// an executor of their own.

#include "foundation/custom_types.h"
#include "platform/sequenced_executor.h"
#include "server/connection_attempt_thread.h"

#include <QString>
#include <atomic>
#include <functional>
#include <optional>

class IOutgoingConnectionWindow;
class IRemoteMainForm;
class IViewerLinks;

struct OutgoingConnectionParts {
    IOutgoingConnectionWindow* window = nullptr;  // required
    IViewerLinks* viewerLinks = nullptr;          // required
    IRemoteMainForm* hub = nullptr;               // required: "init" goes out through it
    std::function<bool()> signallingConnected;    // required: the client is in the state Connected
    std::function<TZRTCVideoQualty()> videoQualitySetting{};  // VQ_Medium when empty
};

// Options of the invitation behind a connection, "1"/"0" each.
struct InviteOptions {
    QString AllowFileSharing{};
    QString AllowOnlyVieving{};
    QString ShareClipboard{};
    QString NeedApprovation{};
};

class OutgoingConnection {
public:
    explicit OutgoingConnection(OutgoingConnectionParts parts);
    // Waits for an attempt still running.
    ~OutgoingConnection() = default;
    OutgoingConnection(const OutgoingConnection&) = delete;
    OutgoingConnection& operator=(const OutgoingConnection&) = delete;

    // The home page's connect button (also Enter in its password box).
    void BT_connettiClick();
    // The user edits the home page's ID box: CONNECT is coming. The web API's connections are
    // opened now, a viewer is kept warm from the first key on (outside an attempt, while the
    // signalling link stands), and once the box holds a host's ID its viewer is prepared (the
    // warm one taken, its relay servers asked for), so that the press finds both ready; a viewer
    // prepared for an ID the box no longer holds is ended. Main thread.
    void HostIdTyped(const QString& text);
    // The automatic connection ordered by the URL command, once the signalling client is
    // connected. Main thread.
    void CheckAndGetAutomaticConnect();

    // Starts an attempt. sender: empty, "TFRHistory" or "INVITE".
    void ConnectToHost(const QString& HostId, const QString& Pwd, const QString& Hashed_password, const QString& sender,
                       const InviteOptions& options = {});
    // Sends "init" for `id` with the quality's name.
    void Answer(const QString& id, TZRTCVideoQualty VQuality);
    // A viewer of that host is open: it was asked to come to the front.
    bool IsArleadyConnectedToHost(const QString& idHost);
    // The prompt that turns older TLS protocols on exists only for two old desktop systems whose
    // product names never match here: nothing to offer, nothing changed.
    void ShowAdviceTLSforWin7() {}
    // The progress dialog's "Abort": the attempt wakes and ends.
    void Abort();
    // The home page and dialogs the connection uses; the code readers share them.
    IOutgoingConnectionWindow& Window() const { return *FParts.window; }

private:
    bool RefusedBeforeStart(const QString& HostId);
    QString TargetOf(const QString& HostId);
    std::optional<QString> PasswordFor(const QString& Pwd, const QString& sender);
    // `whileAsking` runs on this thread once the request has left, before its answer is awaited.
    void InvokeWhereIsHostSocketEndpoint(const QString& target, const QString& password, const QString& hashed,
                                         const QString& otp_token, const std::function<void()>& whileAsking = {});
    QString InvokeApiTokenOtp(const QString& otp_code, const QString& remote_pc_id, const QString& remote_pc_guid);
    // False when the second factor was cancelled or refused (a refusal has started over).
    bool PassSecondFactor(const QString& HostId, const QString& password, const QString& hashed, const QString& sender,
                          const QString& target);
    void ParseWhereIsHostResponse(const QString& target, const QString& password, const QString& hashed);
    void InitConnection(const QString& id, const QString& device_host, const QString& VersionRemote);

    TZRTCVideoQualty QualitySetting() const;

    OutgoingConnectionParts FParts;
    QString FTypedHost;  // the host whose viewer the ID box prepared; main thread
    std::atomic<bool> FAbort{false};
    SequencedExecutor FAttempts{QStringLiteral("OutgoingConnection")};  // last: its jobs use the rest
};
