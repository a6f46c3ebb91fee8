#pragma once
// "HELLO", the greeting a desktop viewer gets as soon as its pipe connects: the host it is for
// and that host's device (a viewer started ahead of any host learns them here), the connection's
// password, the main window, the thumbnail size, language, folders, this computer's facts, the
// operator's token and switches, and the relay servers it should use. The facts are gathered
// once into a value, so that writing the line is a pure function of it.

#include "foundation/custom_types.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

struct ViewerHelloFacts {
    QString hostpassword{};
    uint64_t Mhandle = 0;
    int32_t thumbnailWidth = 0;
    int32_t thumbnailHeight = 0;
    QString language{};
    QString dbuserpath{};
    TZRTCVideoQualty videoQuality = VQ_NONE;
    QString ComputerName{};
    QString ComputerDescr{};
    QString OrganizzationName{};
    QString VersionRemote{};
    QString IpLan{};
    QString Ip{};
    QString HostLastDirectory{};
    QString RecordingPath{};
    QString LocalSnapshotsPath{};
    QString last_path{};
    QString OperatorToken{};
    bool PromptForNote = false;
    bool autoRecordingSession = false;
    bool fitToWindowAtConnection = false;
    QString DomainBasedOnLanguageName{};
    QString idhost{};
    QString device{};
    QList<CT_IceServer> servers{};  // in the relay-server list's order
};

// The attempt's password as the viewer expects it: unchanged when already hashed
// (Hashed_Password "1"), else its SHA-256 in hexadecimal.
QString HelloPassword(const TNewConnectionParam& attempt);
// "Videoquality": the level's name for Poor to Highest; empty for VQ_NONE and VQ_Ultra.
QString HelloVideoQuality(TZRTCVideoQualty quality);
// A local folder as the viewer takes it: with a trailing "/" (empty stays empty).
QString HelloFolder(const QString& folder);

// The two settings the user database keeps for the viewer: the host's last folder and the user's
// last path (a value that cannot be read is empty). Opening the database costs tens of
// milliseconds (its key), so a viewer prepared ahead has them read ahead. Any thread: read
// through a connection of its own.
struct ViewerStoredSettings {
    QString hostLastDirectory{};
    QString lastPath{};
};
ViewerStoredSettings ReadViewerStoredSettings(const QString& hostId, const QString& dbPath);

// The facts of the program-wide values for the viewer of `hostId` (a `device`) whose user
// database is in `dbPath`, with the stored settings read ahead (none: read now).
ViewerHelloFacts GatherViewerHelloFacts(const QString& hostId, const QString& device, const QString& dbPath,
                                        uint64_t mainWindowId, TZRTCVideoQualty quality, QList<CT_IceServer> servers,
                                        std::optional<ViewerStoredSettings> stored = std::nullopt);

// The line, keys in their fixed order. User name and password of a relay server are scrambled
// (EncryptXorHex); a server without user name gets both empty.
QString WriteViewerHello(const ViewerHelloFacts& facts);
