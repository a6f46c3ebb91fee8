#pragma once
// The body the program's small progress windows share (remote printing, the printer driver's
// download): the circled percentage (0 to 100), the message and "Abort" in one row, the window
// centred on the screen. Main thread.

class CircledProgressBar;
class QLabel;
class QPushButton;
class TBorderlessDialog;

struct ProgressDialogRow {
    QLabel* MessageLabel;
    CircledProgressBar* cPb;
    QPushButton* btnAnnulla;
};

ProgressDialogRow BuildProgressDialogRow(TBorderlessDialog& Dialog);
