#include "ui/history/history_page_widgets.h"

#include "ui/home/named_widget.h"
#include "ui/kit/circled_progress_bar.h"
#include "ui/kit/glyph_button.h"
#include "ui/kit/toggle_switch.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

HistoryPageWidgets HistoryPageWidgets::build(QWidget* Page) {
    HistoryPageWidgets w;
    auto* column = new QVBoxLayout(Page);
    auto* top = new QHBoxLayout;
    w.scGPToggleSwitch_ListCrono = MakeNamed<ToggleSwitch>("scGPToggleSwitch_ListCrono", Page);
    w.scGPToggleSwitch_ListCrono->setCheckable(true);
    w.scGPToggleSwitch_ListCrono->setToolTip(QStringLiteral("Change view"));
    w.scGPToggleSwitch_ListCrono->SetCaptionOn(QStringLiteral("Cards"));
    w.scGPToggleSwitch_ListCrono->SetCaptionOff(QStringLiteral("Cards"));
    w.scGPCharGlyphButton_UpdateHistory = new GlyphButton(QChar(0x21BB), Page);
    w.scGPCharGlyphButton_UpdateHistory->setObjectName(QStringLiteral("scGPCharGlyphButton_UpdateHistory"));
    w.scGPCharGlyphButton_UpdateHistory->setToolTip(QStringLiteral("Refresh"));
    top->addStretch();
    top->addWidget(w.scGPToggleSwitch_ListCrono);
    top->addWidget(w.scGPCharGlyphButton_UpdateHistory);
    column->addLayout(top);

    w.scGPPanel_ScrollBox = MakeNamed<QWidget>("scGPPanel_ScrollBox", Page);
    auto* views = new QVBoxLayout(w.scGPPanel_ScrollBox);
    views->setContentsMargins(50, 0, 0, 0);
    w.scScrollBox_History = MakeNamed<QScrollArea>("scScrollBox_History", w.scGPPanel_ScrollBox);
    w.scScrollBox_History->setWidgetResizable(false);
    w.scScrollBox_History->setFrameShape(QFrame::NoFrame);
    w.scScrollBox_History->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    w.scScrollBox_History->setWidget(MakeNamed<QWidget>("content", w.scScrollBox_History));
    w.scScrollBox_History->hide();
    w.scListView_ListCrono = MakeNamed<QTreeWidget>("scListView_ListCrono", w.scGPPanel_ScrollBox);
    w.scListView_ListCrono->setRootIsDecorated(false);
    w.scListView_ListCrono->setUniformRowHeights(true);
    w.scListView_ListCrono->setSelectionMode(QAbstractItemView::SingleSelection);
    w.scListView_ListCrono->setSelectionBehavior(QAbstractItemView::SelectRows);
    w.scListView_ListCrono->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w.scListView_ListCrono->hide();
    w.scGPPanel_WorkerCirclePB = MakeNamed<QWidget>("scGPPanel_WorkerCirclePB", w.scGPPanel_ScrollBox);
    auto* busy = new QVBoxLayout(w.scGPPanel_WorkerCirclePB);
    w.scGPCircledProgressBar_PBWorker = MakeNamed<CircledProgressBar>("scGPCircledProgressBar_PBWorker", w.scGPPanel_WorkerCirclePB);
    busy->addWidget(w.scGPCircledProgressBar_PBWorker, 0, Qt::AlignCenter);
    w.scGPPanel_WorkerCirclePB->hide();
    views->addWidget(w.scGPPanel_WorkerCirclePB);
    views->addWidget(w.scScrollBox_History, 1);
    views->addWidget(w.scListView_ListCrono, 1);
    column->addWidget(w.scGPPanel_ScrollBox, 1);
    return w;
}

QWidget* HistoryPageWidgets::cardsContent() const { return scScrollBox_History->widget(); }
