#pragma once
// Lays its items out left to right and wraps to a new row when the width runs out, as the
// address book's tile view and the option lists need.

#include <QLayout>
#include <QList>

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* Parent = nullptr, int Spacing = 6);
    ~FlowLayout() override;

    void addItem(QLayoutItem* Item) override;
    int count() const override { return static_cast<int>(FItems.size()); }
    QLayoutItem* itemAt(int Index) const override;
    QLayoutItem* takeAt(int Index) override;
    int spacing() const { return FSpacing; }

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int Width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect& Rect) override;

private:
    // Places (or only measures) the items inside Rect; returns the height used.
    int Arrange(const QRect& Rect, bool Place) const;

    QList<QLayoutItem*> FItems;
    int FSpacing;
};
