// A text a marketing page writes to the bridge, or an address it navigates to: whatever the bytes,
// a link the program opens is an http(s) address with a host that carries the added guid and id,
// and an address accepted as content names the content host itself or a sub-domain of it.

#include "ui/marketing_link.h"

#include <QUrl>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString contentHost = QStringLiteral("content.test");
    if (IsMarketingContentAddress(QUrl(text), contentHost)) {
        const QUrl address(text);
        const QString host = address.host();
        if ((address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")) ||
            (host != contentHost && !host.endsWith(QStringLiteral(".content.test"))))
            std::abort();
    }
    const std::optional<QString> link = MarketingLinkToOpen(text, QStringLiteral("{guid}"), QStringLiteral("1 2 3"));
    if (!link)
        return 0;
    const QUrl opened(*link);
    if ((opened.scheme() != QLatin1String("http") && opened.scheme() != QLatin1String("https")) || opened.host().isEmpty() ||
        !link->contains(QStringLiteral("guid=%7Bguid%7D&id=123")))
        std::abort();
    return 0;
}
