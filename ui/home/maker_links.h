#pragma once
// The links to the maker's web pages (support, privacy, licence, other products) and where they
// point. The hosts are configuration values: a deployment sets its own before the window shows.
// Each link opens through the shared opener (the pipe bridge, else the desktop's opener).
//
// Threads: the hosts may be read and set from any thread; the links are opened on the main thread.

#include <QString>

struct MakerSites {
    QString site = QStringLiteral("https://www.zandrexremote.example");
    QString productSite = QStringLiteral("https://products.zandrexremote.example");
    // Names the place of the link in the program, for the product site's statistics.
    QString productLogo = QStringLiteral("LogoZandrexProducts");
};

MakerSites CurrentMakerSites();
void SetMakerSites(const MakerSites& Sites);

// The site's page at Path with "?lang=it" when the current language is Italian, else "?lang=en".
QString MakerPageUrl(const QString& Path);
// The product site's root with prov "MainForm", pos the logo's name and lang the user's regional
// language code.
QString OtherProductsUrl();

inline const QString kSupportPath = QStringLiteral("/contact.aspx");
inline const QString kPrivacyPath = QStringLiteral("/privacy-gdpr.aspx");
inline const QString kEulaPath = QStringLiteral("/eula.aspx");

// Opens the address; nothing is shown when it cannot be opened.
void OpenMakerLink(const QString& Url);
