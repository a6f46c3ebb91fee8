// The flow panel of the home page's lists fills its scroll box and wraps its cards to the width.

#include "ui/accounts/flow_panel_container.h"

#include <QLayout>
#include <QScrollArea>
#include <gtest/gtest.h>

TEST(FlowPanelContainer, CardsWrapToTheBoxWidthWithoutMargins) {
    QScrollArea box;
    box.resize(330, 400);
    QWidget* panel = CreateFLoPanelContainer(&box);
    ASSERT_EQ(box.widget(), panel);
    EXPECT_EQ(panel->layout()->contentsMargins(), QMargins());
    for (int i = 0; i < 5; ++i) {
        auto* card = new QWidget;
        card->setFixedSize(100, 50);
        panel->layout()->addWidget(card);
    }
    box.show();
    panel->layout()->activate();
    const QList<QWidget*> cards = panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(cards.size(), 5);
    EXPECT_EQ(cards[0]->pos(), QPoint(0, 0));
    EXPECT_EQ(cards[1]->pos().y(), 0);
    EXPECT_EQ(cards[3]->pos(), QPoint(0, 50));
    EXPECT_EQ(panel->width(), box.viewport()->width());

    // A second panel replaces the first.
    QWidget* second = CreateFLoPanelContainer(&box);
    EXPECT_EQ(box.widget(), second);
}
