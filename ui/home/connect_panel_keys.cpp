#include "ui/home/connect_panel_keys.h"

#include "ui/kit/glyph_button.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
constexpr char16_t kHistoryGlyph = u'\u231A';
}

ConnectPanelKeys::ConnectPanelKeys(QLineEdit* IdBox, ConnectPanelActions Actions, QObject* Parent)
    : QObject(Parent), FActions(std::move(Actions)), FHistory(GlyphButton::AddToEdit(IdBox, QChar(kHistoryGlyph), true)) {
    FHistory->setObjectName(QStringLiteral("ed_IDTargetHostRightButton"));
    connect(FHistory, &QAction::triggered, this, [this] { FActions.showHistory(); });
    IdBox->installEventFilter(this);
}

bool ConnectPanelKeys::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_I && key->modifiers() == Qt::ControlModifier) {
            FActions.offerInvitation();
            return true;
        }
    } else if (Event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) {
            FActions.connectToHost();
            return true;
        }
    }
    return QObject::eventFilter(Watched, Event);
}
