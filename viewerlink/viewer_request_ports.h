#pragma once
// What a desktop viewer's request may make happen, as the request handler sees it: the viewer's
// own link, the main window, the web API, the database and the other companions. The handler
// (viewer_request_dispatch.h) decides what happens; the ports carry it out, so that the decisions
// can be checked with every port recorded and the lines of a hostile viewer fuzzed without
// threads, sockets or files.

#include "mainform/main_form_interface.h"
#include "viewerlink/pipe_viewer.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// This program's facts as a request needs them; one snapshot per request.
struct ViewerSenderFacts {
    QString idRemote{};          // this program's identifier
    QString computerDescr{};
    QString computerName{};
    QString ipAddressLan{};
    QString ipAddressPublic{};
    QString organizationName{};
    QString versionText{};       // the program's version text
    int32_t versionNumber = 0;   // the program's version as one integer
    bool useDefaultIce = false;  // the configured signalling server is not the maker's global one
    bool isOnBook = false;       // the attempt's host is in the address book
    int32_t thumbnailWidth = 0;  // the thumbnail size announced in HELLO
    int32_t thumbnailHeight = 0;
    QString clipboardUtilsPath{};  // the clipboard utility of the companion folder
};

// The host as the web API describes it when a control connection is registered.
struct ControlledHost {
    QString computer_descr, computer_name, country, ipaddress_lan, ipaddress_public, language, organization_name,
        os_version_number, os_version_full, username, version_remote, screen_height, screen_width, device, session_id,
        pc_cpu, notallowaddaddressbook, mac_address, guid_host;
    bool serviceInstalled = false;
    int64_t pc_ram = 0;
    int32_t active_monitor = 0;
    int32_t num_monitor = 0;
};

// What "CONSTAT" reports of the session's chosen candidates.
struct ConnectionStatsReport {
    QString RemoteHost, GuidHost, RemoteIP, RemoteCandidateType, RemoteCandidateIp, RemoteCandidateProtocol,
        LocalCandidateType, LocalCandidateIp, LocalCandidateProtocol;
};

// What "UPDSST" hands on: the host, the session's duration and the viewer's thumbnail section.
struct ThumbnailReport {
    QString hostId;
    int32_t secondsPassed = 0;
    QString sectionName;  // empty: only the duration
    int64_t bufferSize = 0;
    int32_t width = 0;  // the thumbnail size of HELLO
    int32_t height = 0;
};

class IViewerRequestPorts {
public:
    virtual ~IViewerRequestPorts() = default;

    // The link the request came through.
    virtual QString LinkHostId() const = 0;
    virtual PipeViewerState LinkState() const = 0;
    virtual void ChangeLinkState(const std::function<void(PipeViewerState&)>& change) = 0;
    // One line back to the viewer.
    virtual void Reply(const QString& line) = 0;

    virtual MainFormHandle<IMainFormInterface> Window() const = 0;
    virtual ViewerSenderFacts SenderFacts() const = 0;

    // oControlconnecthost for the host, waited for; on success the host's History row is written
    // and its description returned.
    virtual std::optional<ControlledHost> ControlConnectToHost(const QString& hostId) = 0;
    // oGetGroups2, waited for: the answer's JSON text, or nothing on failure (logged).
    virtual std::optional<QString> AddressBookGroups() = 0;
    // oSetStats, waited for: the new record's id, or nothing on failure (logged).
    virtual std::optional<QString> RegisterConnectionStats(const ConnectionStatsReport& report) = 0;
    // Stores the duration and the thumbnail on a worker of its own, which replies itself.
    virtual void StoreThumbnail(const ThumbnailReport& report) = 0;

    // The line unchanged to the chat (TCT_Chat) or the file-transfer viewer (TCT_CLIREW).
    virtual void ForwardToChat(const QString& line) = 0;
    virtual void ForwardToFileViewer(const QString& line) = 0;
    // SETCLIP with the text to the file-transfer viewer.
    virtual void SendClipTextToFileViewer(const QString& text) = 0;
    // VIEWCHATROOM and OPENCHATROOM ("Ctype" "H") to the chat.
    virtual void OpenChat(const QString& hostId) = 0;
    virtual void CreateChatRoom(const QString& hostId) = 0;
};
