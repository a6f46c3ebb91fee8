#include "ui/home/maker_links.h"

#include "companions/open_outside.h"
#include "foundation/global_vars.h"
#include "foundation/guarded_value.h"

#include <QUrlQuery>

namespace {

GuardedValue<MakerSites>& StoredSites() {
    static GuardedValue<MakerSites> sites{MakerSites{}};
    return sites;
}

}  // namespace

MakerSites CurrentMakerSites() { return StoredSites().get(); }

void SetMakerSites(const MakerSites& Sites) { StoredSites() = Sites; }

QString MakerPageUrl(const QString& Path) {
    const bool italian = GV_sCurrentLanguageName.get().compare(QStringLiteral("Italian"), Qt::CaseInsensitive) == 0;
    return CurrentMakerSites().site + Path + (italian ? QStringLiteral("?lang=it") : QStringLiteral("?lang=en"));
}

QString OtherProductsUrl() {
    const MakerSites sites = CurrentMakerSites();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("prov"), QStringLiteral("MainForm"));
    query.addQueryItem(QStringLiteral("pos"), sites.productLogo);
    query.addQueryItem(QStringLiteral("lang"), GV_LanguageCode.get());
    return sites.productSite + QStringLiteral("/?") + query.toString(QUrl::FullyEncoded);
}

void OpenMakerLink(const QString& Url) { GF_OpenOutside(Url); }
