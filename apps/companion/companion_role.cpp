#include "apps/companion/companion_role.h"

#include <array>

namespace {

struct RoleRow {
    CompanionRole role;
    const char* word;
    const char* folder;  // empty: never started from a folder of its own
};

constexpr std::array<RoleRow, 7> kRoles{{
    {CompanionRole::FileViewer, "CLIREW", "ZandrexRemoteViewer"},
    {CompanionRole::Inbox, "INBOX", "ZandrexInboxViewer"},
    {CompanionRole::Chat, "CLICHAT", "ZandrexChat"},
    {CompanionRole::PrintPreview, "ZRPRPRW", "VUDaridudAdurova"},
    {CompanionRole::PipeBridge, "CLIPIPE", "ZandrexRemoteBridge"},
    {CompanionRole::Printer, "ZRPRINT", ""},
    {CompanionRole::DesktopViewer, "DESKVIEWER", "ZandrexRemoteControlViewer"},
}};

}  // namespace

namespace CompanionRoles {

std::optional<CompanionRole> fromFolderName(const QString& folderName) {
    for (const RoleRow& row : kRoles)
        if (row.folder[0] != '\0' && folderName == QLatin1String(row.folder))
            return row.role;
    return std::nullopt;
}

std::optional<CompanionRole> fromWord(const QString& word) {
    for (const RoleRow& row : kRoles)
        if (word.compare(QLatin1String(row.word), Qt::CaseInsensitive) == 0)
            return row.role;
    return std::nullopt;
}

QString word(CompanionRole role) {
    for (const RoleRow& row : kRoles)
        if (row.role == role)
            return QLatin1String(row.word);
    return {};
}

bool connectsToMainPipe(CompanionRole role) { return role != CompanionRole::DesktopViewer; }

}  // namespace CompanionRoles
