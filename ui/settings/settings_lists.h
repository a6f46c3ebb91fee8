#pragma once
// The lists of the connection page the program builds itself: the video quality levels
// (CreateSpeedMenu), each item keeping its English caption for later translations; the servers,
// "Automatic" and the regional hosts of this deployment (the last three hidden and disabled);
// the codecs.
//
// Threads: main thread.

#include <QString>

class QComboBox;

// The English caption of a quality item, kept as its data (TSpeedComboObj.dlCaption).
constexpr int kSpeedCaptionRole = 0x0100;  // Qt::UserRole

// Empties the list and adds the four quality items, each captioned with its translation. An
// exception is logged in any mode.
void CreateSpeedMenu(QComboBox* Combo);
// Each quality item captioned again with the translation of its English caption.
void TranslateSpeedMenu(QComboBox* Combo);
// "Automatic" and the five regional servers, "host (region)"; the last three hidden and disabled.
void FillServerList(QComboBox* Combo);
void FillCodecList(QComboBox* Combo);
