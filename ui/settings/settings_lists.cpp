#include "ui/settings/settings_lists.h"

#include "foundation/deployment_endpoints.h"
#include "foundation/exception_text.h"
#include "foundation/language_lookup.h"
#include "foundation/program_log.h"

#include <QComboBox>
#include <QListView>
#include <QStandardItemModel>

namespace {

const char* const kSpeedCaptions[] = {"Best responsiveness (slow connections)", "Higher frame rate (smoother)",
                                      "Balanced between frame rate and quality", "Higher video quality (sharper)"};

// The deployment names no web host of its own for these two regions; they are never offered.
const QString kChinaHost = QStringLiteral("cn.api.zandrexremote.com");
const QString kSouthAmericaHost = QStringLiteral("sa.api.zandrexremote.com");

void HideItem(QComboBox* combo, int index) {
    if (auto* model = qobject_cast<QStandardItemModel*>(combo->model()))
        if (QStandardItem* item = model->item(index))
            item->setEnabled(false);
    if (auto* view = qobject_cast<QListView*>(combo->view()))
        view->setRowHidden(index, true);
}

}  // namespace

void CreateSpeedMenu(QComboBox* Combo) {
    try {
        const QSignalBlocker quiet(Combo);
        Combo->clear();
        for (const char* caption : kSpeedCaptions)
            Combo->addItem(LF_TradStr(QLatin1String(caption)), QLatin1String(caption));
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.CreateSpeedMenu] - error: ") + CurrentExceptionText(), true);
    }
}

void TranslateSpeedMenu(QComboBox* Combo) {
    for (int i = 0; i < Combo->count(); ++i)
        Combo->setItemText(i, LF_TradStr(Combo->itemData(i, kSpeedCaptionRole).toString()));
}

void FillServerList(QComboBox* Combo) {
    const DeploymentEndpoints hosts = Deployment::endpoints();
    const QString servers[] = {hosts.europeWebHost + QStringLiteral(" (Europe)"),
                               hosts.northAmericaWebHost + QStringLiteral(" (North America)"),
                               kChinaHost + QStringLiteral(" (China)"),
                               hosts.asiaPacificWebHost + QStringLiteral(" (Asia - Oceania)"),
                               kSouthAmericaHost + QStringLiteral(" (South America)")};
    const QSignalBlocker quiet(Combo);
    Combo->clear();
    Combo->addItem(QStringLiteral("Automatic"));
    for (const QString& server : servers)
        Combo->addItem(server);
    for (int index = 3; index <= 5; ++index)
        HideItem(Combo, index);
}

void FillCodecList(QComboBox* Combo) {
    const QSignalBlocker quiet(Combo);
    Combo->clear();
    Combo->addItems({QStringLiteral("H264"), QStringLiteral("VP9"), QStringLiteral("AV1")});
}
