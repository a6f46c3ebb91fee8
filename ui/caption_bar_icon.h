#pragma once
// The caption-bar icon of a rebranded build with its own icon (rebranding value `ic`): the
// partner's icon, the data resource "MAINICON", replaces the program's own in the caption bars
// and image lists. In a build that is not rebranded, or without `ic`, nothing changes.

#include <QIcon>
#include <QList>

class QLabel;

// The 60 x 60 rebranded icon of the main window; empty unless GF_ConfigureCaptionBarIcon set it.
extern QIcon GV_CaptionIcon;

// Replaces entries 0, 1, 2 and 4 of the image list (those that exist) by the icon at 16 x 16.
void GF_SetRebrandingIconInImageList(QList<QIcon>& ImageList);

// Empties GV_CaptionIcon (always); when rebranded with `ic`: Image shows the icon at 16 x 16 in a
// fixed 20 x 20 box, unscaled, GV_CaptionIcon := the icon at 60 x 60, entries 0 to 3 of the list
// (those that exist) := the 16 x 16 icon. Main thread.
void GF_ConfigureCaptionBarIcon(QLabel* Image, QList<QIcon>& ImageList);
// Every dialog, when created: when rebranded with `ic`, Image shows the icon at 20 x 20.
void GF_ConfigureCaptionBarIcon(QLabel* Image);
