#pragma once
// Plays the role of the desktop's "no wallpaper" switch where the desktop keeps one in its own
// settings: GNOME and the desktops that draw their background from its settings show the plain
// colour when "picture-options" of org.gnome.desktop.background is "none". The value before the
// hiding is kept in a file of the user's first, so that a bridge that ended without showing the
// wallpaper again (killed with the session) puts it back at its next start. Main thread.

#include <QString>

class DesktopBackgroundSetting {
public:
    // `desktopNames`: XDG_CURRENT_DESKTOP ("ubuntu:GNOME"); the setting is used only on a desktop
    // that draws its background from it. `keptFile`: where the value before the hiding waits.
    DesktopBackgroundSetting(const QString& desktopNames, QString keptFile);

    bool applies() const { return FApplies; }
    // Remembers the current value, then sets "none"; nothing when it is already hidden (by the
    // bridge or by the user).
    void hide();
    // Puts back the value kept by hide(), also one a bridge before this one left; then forgets it.
    void show();

private:
    bool FApplies = false;
    QString FKeptFile;
};
