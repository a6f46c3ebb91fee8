#pragma once
// The texts the main program makes out of a desktop viewer's requests: the signalling messages of
// "createsuccess" and "candidate", the replies to the viewer and the clipboard-file list for the
// file-transfer viewer. Every text is one line of JSON with its keys in their fixed order, or
// nothing at all: a value that cannot be written never leaves half a message. Pure functions;
// any thread.

#include "viewerlink/viewer_request_ports.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class PipeJsonReader;

// A message, or why it could not be made (for the log).
struct BuiltViewerText {
    QString text{};
    QString error{};
    bool ok() const { return !text.isEmpty(); }
};

// The signalling message: the host-information block, "msg" "message", "from" this program, "to"
// the viewer's host, "type", then "payload" as a string holding the payload object.
// "createsuccess": payload {"type","sdp"}, the message's type the viewer's.
BuiltViewerText CreateSuccessFrame(const ViewerSenderFacts& facts, const QString& to, const QString& type,
                                   const QString& sdp);
// "candidate": payload {"label" as a JSON number, "id", "candidate"}; a label that is not a whole
// number is an error.
BuiltViewerText CandidateFrame(const ViewerSenderFacts& facts, const QString& to, const QString& label,
                               const QString& id, const QString& candidate);

// "ACTDONE": {"command"} alone, with "note_success", or with "OP".
QString ActDoneReply();
QString NoteDoneReply(bool success);
QString ThumbnailDoneReply();
// "CONTOHOST" with the host's description, keys in their order.
QString ControlConnectReply(const ControlledHost& host, bool isOnBook);
// The groups of an oGetGroups2 answer, in order: elements lacking "id_group" or "name_group" are
// left out. Nothing when the text is not a JSON object.
std::optional<QList<QPair<QString, QString>>> ReadAddressBookGroups(const QString& answer);
// "GRPADB" {"command","groups":[{"id_group","name_group"},...]}.
QString GroupsReply(const QList<QPair<QString, QString>>& groups);

// "PREPARECLIPFILE" for the file-transfer viewer from the viewer's "files": one object per file
// with a name and a size above 0 or folder ("type" "D") with a path. Nothing when no element is
// worth passing on or the request has no such array.
BuiltViewerText ClipFilesMessage(const PipeJsonReader& request, const ViewerSenderFacts& facts);
