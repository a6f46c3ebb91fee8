#include "ui/accounts/flow_panel_container.h"

#include "ui/kit/flow_layout.h"

#include <QScrollArea>

QWidget* CreateFLoPanelContainer(QScrollArea* ScrollBox) {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("FlowPanelContainer"));
    // Drawn off screen first and shown whole, as the double-buffered panel was.
    panel->setAttribute(Qt::WA_StaticContents);
    auto* layout = new FlowLayout(panel, 0);
    layout->setContentsMargins(0, 0, 0, 0);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    // The panel follows the box's width (no auto-size of its own) and wraps its cards to it.
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setWidget(panel);
    return panel;
}
