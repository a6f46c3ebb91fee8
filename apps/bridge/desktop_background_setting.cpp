#include "apps/bridge/desktop_settings.h"

#include "apps/bridge/desktop_background_setting.h"

#include "foundation/program_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {

constexpr char kBackgroundSchema[] = "org.gnome.desktop.background";
constexpr char kPictureOptions[] = "picture-options";
// The values the schema allows; a kept file holding anything else is not written back.
const QStringList kPictureOptionValues{QStringLiteral("none"),   QStringLiteral("wallpaper"), QStringLiteral("centered"),
                                       QStringLiteral("scaled"), QStringLiteral("stretched"), QStringLiteral("zoom"),
                                       QStringLiteral("spanned")};

}  // namespace

DesktopBackgroundSetting::DesktopBackgroundSetting(const QString& desktopNames, QString keptFile)
    : FKeptFile(std::move(keptFile)) {
    for (const QString& name : desktopNames.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        for (const char* drawer : {"GNOME", "Unity", "Budgie"})
            FApplies = FApplies || name.compare(QLatin1String(drawer), Qt::CaseInsensitive) == 0;
}

void DesktopBackgroundSetting::hide() {
    if (!FApplies || QFileInfo::exists(FKeptFile))
        return;
    const DesktopSettingsHandle settings = OpenDesktopSettings(kBackgroundSchema);
    if (!settings)
        return;
    const QByteArray current = DesktopSettingText(settings.get(), kPictureOptions).toUtf8();
    if (current == "none")
        return;
    QDir().mkpath(QFileInfo(FKeptFile).path());
    QSaveFile kept(FKeptFile);
    if (!kept.open(QIODevice::WriteOnly) || kept.write(current) != current.size() || !kept.commit()) {
        GF_WriteLog(QStringLiteral("[PipeBridge] cannot keep the wallpaper setting in ") + FKeptFile, true);
        return;
    }
    g_settings_set_string(settings.get(), kPictureOptions, "none");
    g_settings_sync();
}

void DesktopBackgroundSetting::show() {
    QFile kept(FKeptFile);
    if (!kept.exists() || !kept.open(QIODevice::ReadOnly))
        return;
    const QString value = QString::fromUtf8(kept.read(64)).trimmed();
    kept.close();
    if (const DesktopSettingsHandle settings = OpenDesktopSettings(kBackgroundSchema);
        settings && kPictureOptionValues.contains(value)) {
        g_settings_set_string(settings.get(), kPictureOptions, value.toUtf8().constData());
        g_settings_sync();
    }
    kept.remove();
}
