#pragma once
// The addresses of the marketing pop-up: the content site it may show, the links its pages may
// have opened outside, and the query items the program adds to both. A page is outside input: it
// can write any text to the bridge and ask to navigate anywhere, so only web addresses pass, and a
// host is compared as a host, never as a substring of the whole address (a query naming the
// content host does not make another site one of ours). Any thread.

#include <QString>
#include <optional>

class QUrl;

// The host of the content site (Deployment::endpoints().contentSiteUrl), lower case.
QString MarketingContentHost();

// True for an "http" or "https" address whose host is `contentHost` or a sub-domain of it.
bool IsMarketingContentAddress(const QUrl& address, const QString& contentHost);

// `address` with `items` ("name=value&...") added to its query: after "?" when it has none yet,
// else after "&"; a fragment stays last.
QString WithQueryItems(const QString& address, const QString& items);

// The link a page asked to open, with "guid=" and "id=" added; nothing unless it is an absolute
// "http" or "https" address with a host (local files and the program's own links are never
// opened for a page).
std::optional<QString> MarketingLinkToOpen(const QString& text, const QString& deviceGuid, const QString& computerId);
