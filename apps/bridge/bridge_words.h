#pragma once
// The pipe bridge's words: what the main program tells it on the main pipe, read once into its
// type, and what the bridge sends back (its registration, the four tray-menu choices, the answers
// to the enquiries, the command line on its own pipe). The only place these words are written or
// read. The pipe is outside input: sizes and numbers are checked here, where the line enters.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace BridgeWords {

// The tray menu's entries, in the order the main program numbers them; each choice sends its
// own request back (WAKEUP, REQDISERVICE, REQLOGOUT, REQQUIT).
enum class TrayChoice { OpenUserInterface, DisableUnattendedAccess, Logout, Quit };
inline constexpr std::size_t kTrayEntries = 4;

struct TrayEntry {
    QString label{};
    bool enabled = false;
};
struct TrayMenu {  // RESTICHICON
    // Only the entries the message holds, at most kTrayEntries: entry i is TrayChoice i.
    std::vector<TrayEntry> entries{};
};
struct Balloon {  // REQTISHOW
    QString title{};
    QString text{};
    QString icon{};  // "bi_none", "bi_info"
};
struct OpenAddress {  // OPENURL
    QString url{};
};
struct RaiseWindow {  // WAKEUPME
    uint64_t window = 0;  // never 0
};
struct DropTargetEnquiry {  // REQMOTCB
    QString peer{};
};
struct ProxyEnquiry {};  // PROXYINFO
struct Wallpaper {       // HIDEWALPAPER, SHOWWALPAPER
    bool hide = false;
};
struct Close {};  // REQCPIPE
struct DebugMode {  // DEBUGMODE
    bool on = false;
};
struct ChangeLanguage {  // CHANGELANG
    QString language{};
};

using Message = std::variant<TrayMenu, Balloon, OpenAddress, RaiseWindow, DropTargetEnquiry, ProxyEnquiry, Wallpaper,
                             Close, DebugMode, ChangeLanguage>;

inline constexpr qsizetype kMaxLabelUnits = 256;
inline constexpr qsizetype kMaxBalloonUnits = 4096;
inline constexpr qsizetype kMaxUrlUnits = 8192;
inline constexpr qsizetype kMaxNameUnits = 256;

// The message a line of the main pipe holds; nothing for a line that is not one of ours or breaks
// a limit.
std::optional<Message> Read(const QString& line);
// Whether a line on the bridge's own pipe asks for its command line ({"command":"COMMANDLINE"}).
bool IsCommandLineRequest(const QString& line);
// Whether an address may be handed to the desktop's opener: an absolute http, https or mailto
// address. Anything else (a file, a program's scheme, text an opener would take for an option) is
// refused: the opener runs with the user's rights.
bool IsOpenableAddress(const QString& url);

QString WhoIAm();                           // WHOIAM "CLIPIPE"
QString TrayRequest(TrayChoice choice);     // WAKEUP, REQDISERVICE, REQLOGOUT, REQQUIT
// The answers to the enquiries and to the command-line request are PipeBridgeAnswers' (shared
// with the stand-in, apps/companion/pipe_bridge_answers.h).

}  // namespace BridgeWords
