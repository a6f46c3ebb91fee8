#pragma once
// The peer messages the protocol part reads and writes as typed values: one struct per kind, its
// word as the wire spells it, its fields named and bounded. The codec (peer_codec.h) is the only
// place that turns them into text and back; the router (peer_router.h) hands each to the handler
// registered for its type. A kind not listed here still travels as text and is read by the older
// dispatchers until its family moves over.
//
// The wire form of every kind is "|" + word + "|" + each field + "|"; a list field is written as
// its items joined the way the comment says; the few kinds whose last field goes without its bar
// say so. Paths travel in the Windows shape (C:\...). A kind spelled with one of several words
// lists them in `Words` and says by `WordIndex()` which one a value is written with.
//
// The session's few JSON commands are kinds too: they name their `Command` instead of a word and
// say which `Action` they ask of the side that receives them (peer_gate.h).

#include "transport/peer_gate.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <variant>

namespace peer_message {

// The longest path a field carries, in UTF-16 units (the longest a Windows path may be).
inline constexpr qsizetype kPathLimit = 32767;
// A delete request is carried out for this many items at most; later ones are not read.
inline constexpr int kDeleteItemLimit = 8;
// A controller takes this many names of a "files deleted" report at most.
inline constexpr int kDeletedNameLimit = 8;
// The longest word-like field (a state, a request's name, a quality), in UTF-16 units: every one
// peers send is a few letters.
inline constexpr qsizetype kNameLimit = 64;
// The longest token or free text a field carries (an invitation token, a privacy screen's message).
inline constexpr qsizetype kTextLimit = 4096;
// The longest list of display modes a host sends, in UTF-16 units (its reader takes 512 modes of a
// dozen characters at most).
inline constexpr qsizetype kModeListLimit = 65536;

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

// The host made the folder a controller asked for, under this name (a number added when the name
// was taken).
struct FolderCreated {
    static constexpr const char* Word = "DCreated";
    QString Folder;
    bool operator==(const FolderCreated&) const = default;
};

// The host's folder under the pointer where a controller's drop goes.
struct DropFolder {
    static constexpr const char* Word = "DropPath";
    QString Folder;
    bool operator==(const DropFolder&) const = default;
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

// A host asks its controller whether it is still there; the controller answers ContactAnswer.
struct ContactProbe {
    static constexpr const char* Word = "ARUAL";
    bool operator==(const ContactProbe&) const = default;
};

// The host takes nothing from the answer but the contact it proves.
struct ContactAnswer {
    static constexpr const char* Word = "IAMAL";
    bool operator==(const ContactAnswer&) const = default;
};

// --- Liveness, rights and the host's desktop ----------------------------------------------------

// A host's sign of life with its desktop's state ("GUI" or "NoGUI"); answered by HeartBeatAnswer.
struct HeartBeat {
    static constexpr const char* Word = "HeartBeat";
    QString State;
    bool operator==(const HeartBeat&) const = default;
};

struct HeartBeatAnswer {
    static constexpr const char* Word = "ImAlive";
    bool operator==(const HeartBeatAnswer&) const = default;
};

// A controller asks what it may do; answered by RightsReport.
struct RightsRequest {
    static constexpr const char* Word = "RERIGHTS";
    bool operator==(const RightsRequest&) const = default;
};

// Each right "1" or "0". A host of an older version sends no privacy right: the controller's
// stays as it was.
struct RightsReport {
    static constexpr const char* Word = "CORIGHTS";
    bool OnlyViewing = false;
    bool ShareFiles = false;
    std::optional<bool> PrivateMode;
    bool operator==(const RightsReport&) const = default;
};

// A controller asks whether the host's desktop is shown; answered by DesktopState.
struct DesktopStateRequest {
    static constexpr const char* Word = "QGUIS";
    bool operator==(const DesktopStateRequest&) const = default;
};

// "|GUI|" or "|NoGUI|", then "NoExp" while the desktop shell runs and "Exp" when it does not (the
// names read the other way round, as every peer has them).
struct DesktopState {
    static constexpr std::array<const char*, 2> Words{"GUI", "NoGUI"};
    bool Shown = false;
    bool ShellRunning = false;
    size_t WordIndex() const { return Shown ? 0 : 1; }
    bool operator==(const DesktopState&) const = default;
};

// A controller whose picture froze asks the host to start its stream again.
struct StreamRestartRequest {
    static constexpr const char* Word = "UAreFreezed";
    bool operator==(const StreamRestartRequest&) const = default;
};

// A host closes a controller's connection, saying why.
struct ConnectionClosing {
    static constexpr std::array<const char*, 7> Words{"CClose",   "CCloseTU", "CCloseTR", "CCloseIS",
                                                      "CCloseDS", "CCloseRS", "CCloseCI"};
    enum class Reason : uint8_t { Closed, ToUpdate, ToRestart, ToInstallService, ToChangeDisplay, ToRestartSystem, ClosedCI };
    Reason Why = Reason::Closed;
    size_t WordIndex() const { return size_t(Why) < Words.size() ? size_t(Why) : 0; }
    bool operator==(const ConnectionClosing&) const = default;
};

// A controller's request to the host program: "CCall" (the call closed), "CAutoUpdate", "CReboot",
// "CRebPC", or "CInvCon" with its invitation token. A request with an argument is written without
// a bar after it, as peers have always sent the invitation.
struct ProgramRequest {
    static constexpr const char* Word = "Exec";
    QString Request;   // a request of no such name is ignored
    QString Argument;  // only "CInvCon" has one
    bool operator==(const ProgramRequest&) const = default;
};

// --- Monitors and the screen --------------------------------------------------------------------
// A number a peer sends that is not one reads as the field's default, as it always did.

// A controller asks the host to stream another monitor; answered by ActiveMonitorChanging to every
// controller.
struct ActiveMonitorChoice {
    static constexpr const char* Word = "ChangeActiveMonitor";
    int32_t Monitor = -1;
    bool operator==(const ActiveMonitorChoice&) const = default;
};

struct ActiveMonitorChanging {
    static constexpr const char* Word = "CHMon";
    bool operator==(const ActiveMonitorChanging&) const = default;
};

// A controller switches the host's monitors off ("PowerOFFMon") or on ("PowerONMon").
struct MonitorPower {
    static constexpr std::array<const char*, 2> Words{"PowerOFFMon", "PowerONMon"};
    bool Off = false;
    size_t WordIndex() const { return Off ? 0 : 1; }
    bool operator==(const MonitorPower&) const = default;
};

// "|Req|Screen|": a controller asks for the streamed monitor's size; answered by ScreenInfo.
struct ScreenRequest {
    static constexpr const char* Word = "Req";
    QString What;  // only "Screen" is answered
    bool operator==(const ScreenRequest&) const = default;
};

// "|Info|Screen|" width "|" height "|" ("0" in a remote-desktop session, "1" otherwise) "|" the
// streamed monitor "|" the number of monitors "|".
struct ScreenInfo {
    static constexpr const char* Word = "Info";
    QString What;  // only "Screen" is read
    int32_t Width = 0;
    int32_t Height = 0;
    bool RemoteSession = false;
    int32_t Active = 0;
    int32_t Count = 0;
    bool operator==(const ScreenInfo&) const = default;
};

// A controller asks for the streamed monitor's display modes; answered by MonitorModes.
struct MonitorModesRequest {
    static constexpr const char* Word = "RMonRes";
    bool operator==(const MonitorModesRequest&) const = default;
};

// The modes as one list: id ":" width "x" height "<" per mode (display_mode_list.h reads it).
struct MonitorModes {
    static constexpr const char* Word = "MonRes";
    QString List;
    bool operator==(const MonitorModes&) const = default;
};

// The host's monitors changed: how many, which one streams, and (from some hosts) its modes.
struct MonitorsChanged {
    static constexpr const char* Word = "MonCHA";
    int32_t Count = 0;
    int32_t Active = 0;
    QString Modes;  // written only when not empty
    bool operator==(const MonitorsChanged&) const = default;
};

// A controller picks a display mode of the streamed monitor: the mode's id and name as the host
// offered them, and the monitor it saw streaming (-1: none, the request is ignored).
struct DisplayModeChoice {
    static constexpr const char* Word = "CHSRes";
    QString ModeId;
    QString Name;
    int32_t Monitor = -1;
    bool operator==(const DisplayModeChoice&) const = default;
};

// The streamed monitor's new size; written without a bar after the height, as hosts always have.
struct ResolutionChanged {
    static constexpr const char* Word = "ICHMonRes";
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const ResolutionChanged&) const = default;
};

// The host's pointer: "|Mouse|Position|" x "|" y "|" shape "|" desktop ("GUI" or "NoGUI") "|" then
// the Alt keyboard, Caps Lock, the desktop shell and an alpha pointer, each "1" or "0". Older hosts
// stop early: a flag they do not send stays as the controller has it.
struct PointerReport {
    static constexpr const char* Word = "Mouse";
    QString What;  // only "Position" is read
    int32_t X = 0;
    int32_t Y = 0;
    QString Shape;
    QString Desktop;
    std::optional<bool> Alt;
    std::optional<bool> Caps;
    std::optional<bool> Shell;
    std::optional<bool> Alpha;
    bool operator==(const PointerReport&) const = default;
};

// --- The address book ----------------------------------------------------------------------------

// The account whose address book no longer holds this computer.
struct AddressBookRemoved {
    static constexpr const char* Word = "CREMAB";
    QString Account;
    bool operator==(const AddressBookRemoved&) const = default;
};

// --- The print relay: either side of a session may print to the other ----------------------------

// A job offered: its id, its size in bytes and its number of chunks.
struct PrintOffer {
    static constexpr const char* Word = "CRMFTP";
    QString IdFile;
    int64_t Size = 0;  // decimal digits only; 0 for anything else
    int32_t Chunks = 0;
    bool operator==(const PrintOffer&) const = default;
};

struct PrintChunkRequest {
    static constexpr const char* Word = "CSMFTP";
    QString IdFile;
    int32_t Chunk = 0;
    bool operator==(const PrintChunkRequest&) const = default;
};

// The other side gave up every job it exchanged with this one.
struct PrintJobsDropped {
    static constexpr const char* Word = "AFTP";
    bool operator==(const PrintJobsDropped&) const = default;
};

// The receiver ended a job; Ending says how (its one letter).
struct PrintEnd {
    static constexpr const char* Word = "ERFTP";
    QString IdFile;
    QChar Ending;
    bool operator==(const PrintEnd&) const = default;
};

// --- Clipboard -----------------------------------------------------------------------------------

// A controller asks for the host's clipboard text.
struct ClipboardRequest {
    static constexpr const char* Word = "GetClip";
    bool operator==(const ClipboardRequest&) const = default;
};

struct ClipboardFilesRequest {
    static constexpr const char* Word = "GetClipHDROP";
    bool operator==(const ClipboardFilesRequest&) const = default;
};

// A controller asks the host program to read the clipboard it sent.
struct ClipboardReadRequest {
    static constexpr const char* Word = "RECBR";
    bool operator==(const ClipboardReadRequest&) const = default;
};

// A paste of the clipboard's special form: "ACSPEPASTE" from the session component,
// "DOSPEPASTE" from the viewer; the host program reads both alike.
struct SpecialPasteRequest {
    static constexpr std::array<const char*, 2> Words{"ACSPEPASTE", "DOSPEPASTE"};
    bool FromViewer = false;
    size_t WordIndex() const { return FromViewer ? 1 : 0; }
    bool operator==(const SpecialPasteRequest&) const = default;
};

// --- Video quality and the privacy screen ------------------------------------------------------

// A controller's choice of quality by its level's name ("VQ_High"); the host tells its other
// controllers with VideoQualityChanged.
struct VideoQualityChoice {
    static constexpr const char* Word = "CVQuality";
    QString Quality;
    bool operator==(const VideoQualityChoice&) const = default;
};

struct VideoQualityChanged {
    static constexpr const char* Word = "CHQUALITY";
    QString Quality;
    bool operator==(const VideoQualityChanged&) const = default;
};

// "0" switches the privacy screen off, "2" asks its state, "1" switches it on with the message
// and the window title the host shows (those two are carried only with "1").
struct PrivacyScreenRequest {
    static constexpr const char* Word = "CRBlScr";
    QString Choice;
    QString Message;
    QString Title;
    bool operator==(const PrivacyScreenRequest&) const = default;
};

// The host's privacy screen: "1" on, "0" off.
struct PrivacyModeReport {
    static constexpr const char* Word = "PRVMode";
    QString Status;
    bool operator==(const PrivacyModeReport&) const = default;
};

// --- A controller's requests beyond the desktop -------------------------------------------------

// A sign-in to the host's session with the user's name and password as typed. The host program
// takes nothing from it.
struct LoginRequest {
    static constexpr const char* Word = "CLogin";
    QString User;
    QString Password;
    bool operator==(const LoginRequest&) const = default;
};

// A button of a mobile host pressed from its controller, one word each.
struct DeviceButton {
    static constexpr std::array<const char*, 9> Words{"rotate",       "lockdc",  "backdc",     "recentsdc", "volumeupdc",
                                                      "volumedowndc", "powerdc", "settingsdc", "homedc"};
    enum class Button : uint8_t { Rotate, Lock, Back, Recents, VolumeUp, VolumeDown, Power, Settings, Home };
    Button Pressed = Button::Rotate;
    size_t WordIndex() const { return size_t(Pressed) < Words.size() ? size_t(Pressed) : 0; }
    bool operator==(const DeviceButton&) const = default;
};

// --- The session's JSON commands -----------------------------------------------------------------
// One flat JSON object each: "Command" first, then the members in the order listed, every value
// a string. A reader takes a number where a text is due (peers have always been read so); any
// other value, or a text past its bound, fails the message.

// The longest text a controller has the host type at once, in UTF-16 units: the host types it
// key by key, and a peer's text has no bound of its own.
inline constexpr qsizetype kTypedTextLimit = 65536;

// A controller has the host type Value as if on its keyboard; the layout is carried, not used.
// An empty Value types nothing.
struct TypeTextRequest {
    static constexpr const char* Command = "SimulateInput";
    static constexpr PeerAction Action = PeerAction::Input;
    QString Value;
    QString KeyboardLayout;
    bool operator==(const TypeTextRequest&) const = default;
};

// A controller asks whether the host's session is locked, with the text to have typed there.
struct LogonQuestion {
    static constexpr const char* Command = "LogonActive";
    static constexpr PeerAction Action = PeerAction::LogonQuestion;
    QString Text;
    bool operator==(const LogonQuestion&) const = default;
};

// The host's answer, the same command with "Status" (after the text, which is left out when
// empty): "1" its session is locked and the text waits to be typed there. A reader tells the
// answer from the question by that member alone.
struct LogonAnswer {
    static constexpr const char* Command = "LogonActive";
    static constexpr PeerAction Action = PeerAction::LogonAnswer;
    QString Text;
    bool Locked = false;
    bool operator==(const LogonAnswer&) const = default;
};

}  // namespace peer_message

// Every kind the codec knows. A new kind: its struct above, its alternative here, its row in
// peer_codec.cpp, and a handler on the router of the side that receives it.
using PeerMessage =
    std::variant<peer_message::FolderListRequest, peer_message::FolderListRequestOO, peer_message::RenameRequest,
                 peer_message::DeleteRequest, peer_message::MakeFolderRequest, peer_message::FolderDeleted,
                 peer_message::FilesDeleted, peer_message::HostInfoRequest, peer_message::HostInfoReport,
                 peer_message::ContactProbe, peer_message::ContactAnswer, peer_message::HeartBeat, peer_message::HeartBeatAnswer,
                 peer_message::RightsRequest, peer_message::RightsReport, peer_message::DesktopStateRequest,
                 peer_message::DesktopState, peer_message::StreamRestartRequest, peer_message::ConnectionClosing,
                 peer_message::ProgramRequest, peer_message::ClipboardRequest, peer_message::ClipboardFilesRequest,
                 peer_message::ClipboardReadRequest, peer_message::SpecialPasteRequest,
                 peer_message::VideoQualityChoice, peer_message::VideoQualityChanged,
                 peer_message::PrivacyScreenRequest, peer_message::PrivacyModeReport,
                 peer_message::ActiveMonitorChoice, peer_message::ActiveMonitorChanging, peer_message::MonitorPower,
                 peer_message::ScreenRequest, peer_message::ScreenInfo, peer_message::MonitorModesRequest,
                 peer_message::MonitorModes, peer_message::MonitorsChanged, peer_message::DisplayModeChoice,
                 peer_message::ResolutionChanged, peer_message::PointerReport, peer_message::FolderCreated,
                 peer_message::DropFolder, peer_message::AddressBookRemoved, peer_message::PrintOffer,
                 peer_message::PrintChunkRequest, peer_message::PrintJobsDropped, peer_message::PrintEnd,
                 peer_message::LoginRequest, peer_message::DeviceButton, peer_message::TypeTextRequest,
                 peer_message::LogonQuestion, peer_message::LogonAnswer>;
