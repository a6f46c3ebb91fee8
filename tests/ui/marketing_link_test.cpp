#include "ui/marketing_link.h"

#include "foundation/deployment_endpoints.h"
#include "tests/support/qt_gtest_printers.h"

#include <QUrl>
#include <gtest/gtest.h>

TEST(MarketingLink, OnlyTheContentHostAndItsSubDomainsAreContent) {
    const QString host = QStringLiteral("content.test");
    const struct {
        const char* address;
        bool content;
    } cases[] = {
        {"https://content.test/promo/1", true},
        {"http://content.test:8080/", true},
        {"https://www.content.test/a?b=c", true},
        {"https://CONTENT.test/", true},
        // The host only mentioned, or as a part of another host's name.
        {"https://other.example/?q=content.test", false},
        {"https://other.example/content.test", false},
        {"https://content.test.other.example/", false},
        {"https://notcontent.test/", false},
        {"https://content.test@other.example/", false},
        {"https://other.example#content.test", false},
        // Not a web address at all.
        {"file:///etc/passwd", false},
        {"zandrexremote://connect?id=123", false},
        {"javascript:alert('content.test')", false},
        {"data:text/html,content.test", false},
        {"about:blank", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsMarketingContentAddress(QUrl(QString::fromLatin1(c.address)), host), c.content) << c.address;
    EXPECT_FALSE(IsMarketingContentAddress(QUrl(QStringLiteral("https://content.test/")), QString()))
        << "no content host configured: nothing is content";
}

TEST(MarketingLink, QueryItemsJoinAsTheAddressRequires) {
    const struct {
        const char* address;
        const char* joined;
    } cases[] = {
        {"https://content.test/p", "https://content.test/p?lang=de"},
        {"https://content.test/p?x=1", "https://content.test/p?x=1&lang=de"},
        {"https://content.test/p?", "https://content.test/p?lang=de"},
        {"https://content.test/p?x=1&", "https://content.test/p?x=1&lang=de"},
        {"https://content.test/p#top", "https://content.test/p?lang=de#top"},
        {"https://content.test/p?x=1#a?b", "https://content.test/p?x=1&lang=de#a?b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithQueryItems(QString::fromLatin1(c.address), QStringLiteral("lang=de")), QString::fromLatin1(c.joined))
            << c.address;
}

TEST(MarketingLink, PagesOpenOnlyWebLinksWithGuidAndIdAdded) {
    const QString guid = QStringLiteral("{0a1b2c3d-0000-4000-8000-00000000abcd}");
    const QString added = QStringLiteral("guid=%7B0a1b2c3d-0000-4000-8000-00000000abcd%7D&id=123456789");
    const struct {
        const char* text;
        const char* opened;  // nullptr: not opened
    } cases[] = {
        {"https://shop.example/offer", "https://shop.example/offer?"},
        {"https://shop.example/offer?ref=popup", "https://shop.example/offer?ref=popup&"},
        {"http://shop.example/", "http://shop.example/?"},
        {"  https://shop.example/offer  ", "https://shop.example/offer?"},
        {"zandrexremote://connect?id=987654321", nullptr},
        {"file:///home/user/.ssh/id_rsa", nullptr},
        {"/etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"mailto:someone@example.test", nullptr},
        {"https://", nullptr},
        {"not a link at all", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<QString> opened = MarketingLinkToOpen(QString::fromLatin1(c.text), guid, QStringLiteral("123 456 789"));
        if (!c.opened) {
            EXPECT_FALSE(opened.has_value()) << c.text << " opened as " << opened.value_or(QString()).toStdString();
            continue;
        }
        ASSERT_TRUE(opened.has_value()) << c.text;
        EXPECT_EQ(*opened, QString::fromLatin1(c.opened) + added) << c.text;
    }
}

TEST(MarketingLink, TheContentHostIsTheConfiguredSitesHost) {
    Deployment::setEndpointsForTests({.contentSiteUrl = QStringLiteral("https://Promo.Content.test:8443/home/")});
    EXPECT_EQ(MarketingContentHost(), QStringLiteral("promo.content.test"));
    Deployment::restoreEndpoints();
}
