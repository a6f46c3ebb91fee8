#pragma once
// The peer messages the protocol part reads and writes as typed values: one struct per kind, its
// word as the wire spells it, its fields named and bounded. The codec (peer_codec.h) is the only
// place that turns them into text and back; the router (peer_router.h) hands each to the handler
// registered for its type. A kind not listed here still travels as text and is read by the older
// dispatchers until its family moves over.
//
// The wire form of every kind is "|" + word + "|" + each field + "|"; a list field is written as
// its items joined the way the comment says. Paths travel in the Windows shape (C:\...).

#include <QString>
#include <QStringList>
#include <variant>

namespace peer_message {

// The longest path a field carries, in UTF-16 units (the longest a Windows path may be).
inline constexpr qsizetype kPathLimit = 32767;
// A delete request is carried out for this many items at most; later ones are not read.
inline constexpr int kDeleteItemLimit = 8;
// A controller takes this many names of a "files deleted" report at most.
inline constexpr int kDeletedNameLimit = 8;

// --- A controller's file manager, to its host ----------------------------------------------------

// The folder's listing; an empty folder asks for the drives. Answered by a '2' list.
struct FolderListRequest {
    static constexpr const char* Word = "GListFile";
    QString Folder;
    bool operator==(const FolderListRequest&) const = default;
};

// The same, answered by a '7' list.
struct FolderListRequestOO {
    static constexpr const char* Word = "GListFileOO";
    QString Folder;
    bool operator==(const FolderListRequestOO&) const = default;
};

struct RenameRequest {
    static constexpr const char* Word = "RFile";
    QString From;  // required
    QString To;
    bool operator==(const RenameRequest&) const = default;
};

// Items joined by "<", empty ones skipped by the reader; a folder's item begins with ".".
struct DeleteRequest {
    static constexpr const char* Word = "DFile";
    QStringList Items;
    bool operator==(const DeleteRequest&) const = default;
};

struct MakeFolderRequest {
    static constexpr const char* Word = "MkDir";
    QString Path;  // required, never empty
    bool operator==(const MakeFolderRequest&) const = default;
};

// --- The host's replies to the file manager ------------------------------------------------------

struct FolderDeleted {
    static constexpr const char* Word = "FDeleted";
    QString Folder;
    bool operator==(const FolderDeleted&) const = default;
};

// Each name followed by "<". An empty part between two "<" is a name the reader keeps (as
// the viewer always took it); the text after the last "<" is a name only when it is not empty.
struct FilesDeleted {
    static constexpr const char* Word = "FsDeleted";
    QStringList Names;
    bool operator==(const FilesDeleted&) const = default;
};

// --- The host's information ----------------------------------------------------------------------

struct HostInfoRequest {
    static constexpr const char* Word = "RHostInfo";
    bool operator==(const HostInfoRequest&) const = default;
};

struct HostInfoReport {
    static constexpr const char* Word = "IHostInfo";
    bool operator==(const HostInfoReport&) const = default;
};

// --- Liveness ------------------------------------------------------------------------------------

// A host asks its controller whether it is still there; the controller answers "|IAMAL|".
struct ContactProbe {
    static constexpr const char* Word = "ARUAL";
    bool operator==(const ContactProbe&) const = default;
};

}  // namespace peer_message

// Every kind the codec knows. A new kind: its struct above, its alternative here, its row in
// peer_codec.cpp, and a handler on the router of the side that receives it.
using PeerMessage =
    std::variant<peer_message::FolderListRequest, peer_message::FolderListRequestOO, peer_message::RenameRequest,
                 peer_message::DeleteRequest, peer_message::MakeFolderRequest, peer_message::FolderDeleted,
                 peer_message::FilesDeleted, peer_message::HostInfoRequest, peer_message::HostInfoReport,
                 peer_message::ContactProbe>;
