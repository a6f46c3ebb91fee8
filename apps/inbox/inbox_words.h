#pragma once
// The inbox viewer's pipe words: the invitation list the main program sends, read once into its
// type, and the requests the viewer sends back. The only place these words are written or read.
// The pipe is outside input: sizes are checked here, where the line enters.

#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace InboxWords {

// One pending invitation, its options as the main program stored them ("1"/"0").
struct Invite {
    QString id{};
    QString code{};
    QString note{};
    QString remoteIdFrom{};
    QString arrivalDate{};
    QString allowFileSharing{};
    QString allowOnlyVieving{};
    QString shareClipboard{};
    QString needApprovation{};
};
struct InviteList {  // INVITELIST
    std::vector<Invite> invites{};
};
struct ChangeLanguage {  // CHANGELANG
    QString language{};
};

using Message = std::variant<InviteList, ChangeLanguage>;

inline constexpr int kMaxInvites = 1000;
inline constexpr qsizetype kMaxValueUnits = 4096;

// The message a line holds; nothing for a line that is not one of ours or breaks a limit.
std::optional<Message> Read(const QString& line);

QString WhoIAm();
QString GiveMeInvites();                        // GIVEMEINVITE
QString ConnectWithInvite(const Invite& invite);  // OTPCONN
QString DeleteInvite(const QString& id);          // DELETEBYID
QString DeleteAllInvites();                       // DELETEALL

}  // namespace InboxWords
