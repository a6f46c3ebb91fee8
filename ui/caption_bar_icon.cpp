#include "ui/caption_bar_icon.h"

#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/rcdata_resources.h"
#include "foundation/rebranding_values.h"

#include <QLabel>
#include <QPixmap>
#include <algorithm>

QIcon GV_CaptionIcon;

namespace {

bool UsesOwnIcon() { return GV_bIsRebranded && GF_GetRebrandingCustomIcon(); }

// The partner's icon at a square size; null when the program carries none.
QPixmap MainIcon(int size) {
    QPixmap icon;
    if (const auto bytes = ReadRcDataResource(QStringLiteral("MAINICON")))
        icon.loadFromData(*bytes);
    return icon.isNull() ? icon : icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void ShowInCaption(QLabel* image, int iconSize) {
    image->setScaledContents(false);
    image->setFixedSize(20, 20);
    image->clear();
    image->setPixmap(MainIcon(iconSize));
}

void ReplaceEntries(QList<QIcon>& list, std::initializer_list<int> entries) {
    const QIcon icon(MainIcon(16));
    for (const int entry : entries)
        if (entry < list.size())
            list[entry] = icon;
}

void LogFailure() {
    GF_WriteLog(QStringLiteral("[UN_GlobalFunctions.GF_ConfigureCaptionBarIcon] - Errore(): ") + CurrentExceptionText(), true);
}

}  // namespace

void GF_SetRebrandingIconInImageList(QList<QIcon>& ImageList) {
    if (UsesOwnIcon())
        ReplaceEntries(ImageList, {0, 1, 2, 4});
}

void GF_ConfigureCaptionBarIcon(QLabel* Image, QList<QIcon>& ImageList) {
    try {
        GV_CaptionIcon = QIcon();
        if (!UsesOwnIcon())
            return;
        ShowInCaption(Image, 16);
        GV_CaptionIcon = QIcon(MainIcon(60));
        ReplaceEntries(ImageList, {0, 1, 2, 3});
    } catch (...) {
        LogFailure();
    }
}

void GF_ConfigureCaptionBarIcon(QLabel* Image) {
    try {
        if (UsesOwnIcon())
            ShowInCaption(Image, 20);
    } catch (...) {
        LogFailure();
    }
}
