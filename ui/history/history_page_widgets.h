#pragma once
// The connection-history page (Page_Cronologia) under the names the rest of the program uses: the
// top row (the card/list switch and Refresh), the panel of both views (the card box and the
// report list) and the busy circle of a load. Cards are the children of the card box's content
// widget.
//
// Threads: main thread.

class CircledProgressBar;
class QHBoxLayout;
class QScrollArea;
class QToolButton;
class QTreeWidget;
class QWidget;
class ToggleSwitch;

struct HistoryPageWidgets {
    ToggleSwitch* scGPToggleSwitch_ListCrono = nullptr;  // on: card view
    QToolButton* scGPCharGlyphButton_UpdateHistory = nullptr;
    // Both views; its left and right inner margins follow the view shown.
    QWidget* scGPPanel_ScrollBox = nullptr;
    QScrollArea* scScrollBox_History = nullptr;
    QTreeWidget* scListView_ListCrono = nullptr;
    QWidget* scGPPanel_WorkerCirclePB = nullptr;
    CircledProgressBar* scGPCircledProgressBar_PBWorker = nullptr;

    static HistoryPageWidgets build(QWidget* Page);
    // The content widget of the card box, whose children are the cards.
    QWidget* cardsContent() const;
};
