#include "apps/inbox/inbox_words.h"

#include "apps/companion/companion_words.h"

#include <array>

namespace InboxWords {

namespace {

std::optional<Message> ReadInvites(const PipeJsonReader& line) {
    const PipeJson::Object* invites = line.find("$.invites");
    if (!invites || !invites->is_array() || invites->size() > std::size_t(kMaxInvites))
        return std::nullopt;
    InviteList list;
    for (const PipeJson::Object& entry : *invites) {
        if (!entry.is_object())
            return std::nullopt;
        bool fits = true;
        const auto value = [&entry, &fits](const char* key) {
            const auto found = entry.find(key);
            const QString text = found == entry.end() ? QString() : PipeJsonReader::valueText(*found);
            fits = fits && text.size() <= kMaxValueUnits;
            return text;
        };
        Invite invite{.id = value("id"),
                      .code = value("code"),
                      .note = value("note"),
                      .remoteIdFrom = value("remoteIdFrom"),
                      .arrivalDate = value("arrivalDate"),
                      .allowFileSharing = value("allowFileSharing"),
                      .allowOnlyVieving = value("allowOnlyVieving"),
                      .shareClipboard = value("shareClipboard"),
                      .needApprovation = value("needApprovation")};
        if (!fits || invite.id.isEmpty())
            return std::nullopt;
        list.invites.push_back(std::move(invite));
    }
    return list;
}

std::optional<Message> ReadLanguage(const PipeJsonReader& line) {
    const std::optional<QString> language = CompanionWords::BoundedText(line, "$.language", kMaxValueUnits);
    if (!language)
        return std::nullopt;
    return ChangeLanguage{*language};
}

QString Bare(const char* verb) { return PipeJson::write(PipeJson::command(QLatin1String(verb))); }

constexpr std::array<CompanionWords::Row<Message>, 2> kWords{{
    {"INVITELIST", ReadInvites},
    {"CHANGELANG", ReadLanguage},
}};

}  // namespace

std::optional<Message> Read(const QString& line) { return CompanionWords::ReadByVerb<Message>(line, kWords); }

QString WhoIAm() { return CompanionWords::WhoIAm(QStringLiteral("INBOX")); }

QString GiveMeInvites() { return Bare("GIVEMEINVITE"); }

QString ConnectWithInvite(const Invite& invite) {
    PipeJson::Object line = PipeJson::command(QStringLiteral("OTPCONN"));
    PipeJson::setText(line, "id", invite.id);
    PipeJson::setText(line, "code", invite.code);
    PipeJson::setText(line, "AllowFileSharing", invite.allowFileSharing);
    PipeJson::setText(line, "AllowOnlyVieving", invite.allowOnlyVieving);
    PipeJson::setText(line, "ShareClipboard", invite.shareClipboard);
    PipeJson::setText(line, "NeedApprovation", invite.needApprovation);
    return PipeJson::write(line);
}

QString DeleteInvite(const QString& id) {
    PipeJson::Object line = PipeJson::command(QStringLiteral("DELETEBYID"));
    PipeJson::setText(line, "id", id);
    return PipeJson::write(line);
}

QString DeleteAllInvites() { return Bare("DELETEALL"); }

}  // namespace InboxWords
