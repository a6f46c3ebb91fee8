#pragma once
// CreateFLoPanelContainer: the panel the home page's address-book, last-connection and
// controllers lists put their cards on: it fills the scroll box's client area, wraps its cards
// left to right then top to bottom, without borders or inner margins. Main thread.

class QScrollArea;
class QWidget;

// The new panel, owned by the scroll box (a previous panel of the box is freed).
QWidget* CreateFLoPanelContainer(QScrollArea* ScrollBox);
