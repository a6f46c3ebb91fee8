#include "ui/caption_buttons.h"

#include "foundation/language_lookup.h"

#include <QToolButton>
#include <QWidget>

namespace {

void CloseButtonClick(QWidget& window) { window.close(); }

void MinButtonClick(QWidget& window) { window.showMinimized(); }

void MaxButtonClick(QWidget& window, QToolButton& maxButton) {
    if (window.isMaximized()) {
        window.showNormal();
        maxButton.setToolTip(LF_TradStr(QStringLiteral("Maximize")));
    } else {
        window.showMaximized();
        maxButton.setToolTip(LF_TradStr(QStringLiteral("Restore down")));
    }
}

}  // namespace

void BindCaptionButtons(QWidget& window, QToolButton& minButton, QToolButton& maxButton, QToolButton& closeButton) {
    maxButton.setToolTip(LF_TradStr(QStringLiteral("Maximize")));
    QObject::connect(&closeButton, &QToolButton::clicked, &window, [&window] { CloseButtonClick(window); });
    QObject::connect(&minButton, &QToolButton::clicked, &window, [&window] { MinButtonClick(window); });
    QObject::connect(&maxButton, &QToolButton::clicked, &window,
                     [&window, &maxButton] { MaxButtonClick(window, maxButton); });
}
