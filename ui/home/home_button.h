#pragma once
// The home button of the option bar shows the home page (asking first when the settings have
// unsaved changes). A rebranded build with "ro" keeps its home page narrow: pressed while the
// window is at least as wide as it started, the button halves the width; opening the settings
// doubles a window narrower than its start width back. Pressed again on the narrow home page,
// the button finds the window narrower than its start and leaves it.
//
// Threads: main thread.

#include <QObject>

class QMainWindow;
class SettingsPages;
struct PrimaryFormWidgets;

class HomeButton : public QObject {
public:
    HomeButton(QMainWindow& Window, PrimaryFormWidgets& Main, SettingsPages& Settings, QObject* Parent);

    void scGPCharGlyphButton_ControlloRemotoClick();
    // After the settings opened.
    void WidenForSettings();

private:
    void SetWidth(int Width);

    QMainWindow& Window;
    PrimaryFormWidgets& Main;
    SettingsPages& Settings;
};

// A rebranded build whose "ro" flag is set.
bool NarrowHomeLayout();
