#include "companions/open_outside.h"

#include "foundation/companion_hooks.h"
#include "foundation/guarded_value.h"
#include "foundation/program_log.h"

#include <QProcess>

namespace {

bool DesktopOpener(const QString& url) { return QProcess::startDetached(QStringLiteral("xdg-open"), {url}); }

GuardedValue<UrlOpener>& Opener() {
    static GuardedValue<UrlOpener> opener;
    return opener;
}

}  // namespace

bool GF_OpenOutside(const QString& url) {
    if (GF_OpenURL(url))
        return true;
    const UrlOpener opener = Opener().get();
    const bool opened = opener ? opener(url) : DesktopOpener(url);
    if (!opened)
        GF_WriteLog(QStringLiteral("[GF_OpenOutside] not opened ") + url, true);
    return opened;
}

void SetUrlOpener(UrlOpener opener) { Opener() = std::move(opener); }
