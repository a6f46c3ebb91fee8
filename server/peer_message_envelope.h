#pragma once
// The envelope of every peer message this program sends through the signalling service
// (PrepareJSONMessage) and the shorter one of a connection error (PrepareJSONConnERRMessage).
// The receiver reads the sender block into its description of this computer, so the keys, their
// order and the ASCII escapes are part of the wire. Both read program-wide values only; any
// thread.

#include "foundation/custom_types.h"

#include <QString>

struct PeerMessageOut {
    QString msg = QStringLiteral("message");  // the frame kind
    QString peer{};                             // "to"
    QString type{};
    QString payload{};       // the payload object's JSON text; empty when the type has none
    QString videoSetting{};  // "VideoSetting", written only when not empty ("init")
};

QString PrepareJSONMessage(const PeerMessageOut& message);
// "conerr" to `peer`: the sender block up to "fullremoteversion", without payload, relay choice,
// remote GUID, invitation options or codec.
QString PrepareJSONConnERRMessage(const QString& peer);

// "fullremoteversion": the major number, then the minor and release numbers in two digits each
// and the build number in three (4.7.3.3 is "40703003").
QString FullRemoteVersionText(const CT_ProgramVersionInfo& version);
