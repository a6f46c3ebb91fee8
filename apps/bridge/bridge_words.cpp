#include "apps/bridge/bridge_words.h"

#include "apps/companion/companion_words.h"

#include <QUrl>

namespace BridgeWords {

namespace {

using CompanionWords::BoundedText;

constexpr std::array<const char*, kTrayEntries> kTrayRequests{"WAKEUP", "REQDISERVICE", "REQLOGOUT", "REQQUIT"};

std::optional<Message> ReadTrayMenu(const PipeJsonReader& line) {
    // "labels" says how many entries follow; a count beyond the four choices, or not a number,
    // cannot make more entries than there are requests to send.
    bool isNumber = false;
    const int labels = line.textOr("$.labels").toInt(&isNumber);
    if (!isNumber || labels < 0)
        return std::nullopt;
    TrayMenu menu;
    for (int i = 0; i < labels && std::size_t(i) < kTrayEntries; ++i) {
        const std::string index = std::to_string(i);
        const std::optional<QString> label = BoundedText(line, "$.label" + index, kMaxLabelUnits);
        if (!label)
            return std::nullopt;
        menu.entries.push_back({*label, line.textOr("$.status" + index) == QLatin1String("1")});
    }
    return menu;
}

std::optional<Message> ReadBalloon(const PipeJsonReader& line) {
    const std::optional<QString> title = BoundedText(line, "$.title", kMaxBalloonUnits);
    const std::optional<QString> text = BoundedText(line, "$.text", kMaxBalloonUnits);
    const std::optional<QString> icon = BoundedText(line, "$.icon", kMaxNameUnits);
    if (!text)
        return std::nullopt;
    return Balloon{title.value_or(QString()), *text, icon.value_or(QString())};
}

std::optional<Message> ReadOpenAddress(const PipeJsonReader& line) {
    const std::optional<QString> url = BoundedText(line, "$.url", kMaxUrlUnits);
    if (!url || url->isEmpty())
        return std::nullopt;
    return OpenAddress{*url};
}

std::optional<Message> ReadRaiseWindow(const PipeJsonReader& line) {
    bool isNumber = false;
    const uint64_t window = line.textOr("$.handle").toULongLong(&isNumber);
    // X window ids are 29 bits; anything wider is no window of this display.
    if (!isNumber || window == 0 || window > 0x1FFFFFFFu)
        return std::nullopt;
    return RaiseWindow{window};
}

std::optional<Message> ReadDropTarget(const PipeJsonReader& line) {
    const std::optional<QString> peer = BoundedText(line, "$.peer", kMaxNameUnits);
    return DropTargetEnquiry{peer.value_or(QString())};
}

std::optional<Message> ReadDebugMode(const PipeJsonReader& line) {
    return DebugMode{line.textOr("$.state") == QLatin1String("1")};
}

std::optional<Message> ReadLanguage(const PipeJsonReader& line) {
    const std::optional<QString> language = BoundedText(line, "$.language", kMaxNameUnits);
    if (!language)
        return std::nullopt;
    return ChangeLanguage{*language};
}

const std::array<CompanionWords::Row<Message>, 11> kRows{{
    {"RESTICHICON", ReadTrayMenu},
    {"REQTISHOW", ReadBalloon},
    {"OPENURL", ReadOpenAddress},
    {"WAKEUPME", ReadRaiseWindow},
    {"REQMOTCB", ReadDropTarget},
    {"PROXYINFO", [](const PipeJsonReader&) -> std::optional<Message> { return ProxyEnquiry{}; }},
    {"HIDEWALPAPER", [](const PipeJsonReader&) -> std::optional<Message> { return Wallpaper{true}; }},
    {"SHOWWALPAPER", [](const PipeJsonReader&) -> std::optional<Message> { return Wallpaper{false}; }},
    {"REQCPIPE", [](const PipeJsonReader&) -> std::optional<Message> { return Close{}; }},
    {"DEBUGMODE", ReadDebugMode},
    {"CHANGELANG", ReadLanguage},
}};

}  // namespace

std::optional<Message> Read(const QString& line) { return CompanionWords::ReadByVerb<Message>(line, kRows); }

bool IsCommandLineRequest(const QString& line) {
    const PipeJsonReader request(line);
    return request.isObject() && request.textOr("$.command") == QLatin1String("COMMANDLINE");
}

bool IsOpenableAddress(const QString& url) {
    if (url.startsWith(QLatin1Char('-')) || url.trimmed() != url)
        return false;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !parsed.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !parsed.host().isEmpty();
}

QString WhoIAm() { return CompanionWords::WhoIAm(QStringLiteral("CLIPIPE")); }

QString TrayRequest(TrayChoice choice) {
    return PipeJson::write(PipeJson::command(QLatin1String(kTrayRequests[std::size_t(choice)])));
}

}  // namespace BridgeWords
