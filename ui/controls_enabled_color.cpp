#include "ui/controls_enabled_color.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

struct Pass {
    bool Enabled;
    QString SkipNames;  // lower-cased
    bool Uncheck;
};

bool Skipped(const QWidget* child, const Pass& pass) {
    const QString name = child->objectName().toLower();
    return !pass.SkipNames.isEmpty() && !name.isEmpty() && pass.SkipNames.contains(name);
}

bool TakesFieldColour(const QWidget* child) {
    return qobject_cast<const QLineEdit*>(child) || qobject_cast<const QPlainTextEdit*>(child) ||
           qobject_cast<const QTextEdit*>(child) || qobject_cast<const QAbstractSpinBox*>(child) ||
           qobject_cast<const QComboBox*>(child);
}

// A plain container frame (QFrame itself, not the labels and views derived from it).
bool IsFramePanel(const QWidget* child) { return child->metaObject() == &QFrame::staticMetaObject; }

void Process(QWidget* container, const Pass& pass, bool descend) {
    const QColor colour = QApplication::palette().color(pass.Enabled ? QPalette::Base : QPalette::Button);
    for (QWidget* child : container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (Skipped(child, pass))
            continue;
        if (TakesFieldColour(child)) {
            QPalette palette = child->palette();
            palette.setColor(QPalette::Base, colour);
            child->setPalette(palette);
        } else if (auto* box = qobject_cast<QCheckBox*>(child); box && !pass.Enabled && pass.Uncheck) {
            box->setChecked(false);
        } else if (descend && IsFramePanel(child)) {
            Process(child, pass, true);
        } else if (descend && qobject_cast<QGroupBox*>(child)) {
            Process(child, pass, false);
        }
        child->setEnabled(pass.Enabled);
    }
}

}  // namespace

void GF_SetControlsEnabledColor(QWidget* Container, bool Enabled, const QString& SkipNames, bool Uncheck) {
    Process(Container, {Enabled, SkipNames.toLower(), Uncheck}, true);
}
