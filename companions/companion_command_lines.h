#pragma once
// The command lines the companion programs are started with, as the companions parse them. Each
// is one text, logged as it stands and split by the Windows rules when the program starts (double
// quotes group a value and are removed). The viewers, the inbox and the print preview spell their
// switch " -rebbranded="; the chat and the bridge " -rebranded="; a bridge of a plain build gets
// no such switch at all, as the bridge expects.

#include <QString>
#include <cstdint>

// The program-wide values the command lines are made of, taken in one place so that the texts
// can be checked for any combination.
struct CompanionCommandValues {
    QString ownId;         // GV_IDRemote
    QString language;      // GV_sCurrentLanguageName
    QString version;       // GV_VersionFull
    QString displayName;   // GF_GetProgramName
    uint32_t processId = 0;  // this program's id: the companions find its pipe with it
    bool rebranded = false;
    bool customIcon = false;
    bool debug = false;
    bool shareClipboard = false;
    bool multiUser = false;
    bool service = false;

    // The values as the program holds them now. Any thread.
    static CompanionCommandValues current();
};

namespace CompanionCommandLines {
QString desktopViewer(const CompanionCommandValues& values, const QString& hostId, const QString& device);
QString fileViewer(const CompanionCommandValues& values);
QString inboxViewer(const CompanionCommandValues& values);
QString printPreview(const CompanionCommandValues& values);
QString chat(const CompanionCommandValues& values);
QString pipeBridge(const CompanionCommandValues& values);
}  // namespace CompanionCommandLines
