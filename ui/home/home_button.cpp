#include "ui/home/home_button.h"

#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/rebranding_values.h"
#include "ui/primary_form_widgets.h"
#include "ui/settings/settings_pages.h"

#include <QMainWindow>
#include <QStackedWidget>
#include <QToolButton>

namespace {

void Log(const QString& Text) { GF_WriteLog(QStringLiteral("[TPrimaryForm.scGPCharGlyphButton_ControlloRemotoClick] ") + Text, true); }

}  // namespace

bool NarrowHomeLayout() { return GV_bIsRebranded && GF_GetRebrandingRO(); }

HomeButton::HomeButton(QMainWindow& Window, PrimaryFormWidgets& Main, SettingsPages& Settings, QObject* Parent)
    : QObject(Parent), Window(Window), Main(Main), Settings(Settings) {
    connect(Main.scGPCharGlyphButton_ControlloRemoto, &QToolButton::clicked, this, [this] { scGPCharGlyphButton_ControlloRemotoClick(); });
    // After the settings' own handler, which decides whether they open.
    connect(Main.scGPCharGlyphButton_Options, &QToolButton::clicked, this, [this] { WidenForSettings(); });
}

// The window's layout would hold the window at the width its contents ask for; an explicit
// minimum of its own takes that away (as the background panel leaves client alignment).
void HomeButton::SetWidth(int Width) {
    Window.setMinimumWidth(1);
    Window.resize(Width, Window.height());
}

void HomeButton::scGPCharGlyphButton_ControlloRemotoClick() {
    Settings.checkPendingSettings(Main.Page_Home);
    if (Window.width() < GV_MainFormWidth.load())
        return;
    Log(QStringLiteral("Self.Width: ") + QString::number(Window.width()));
    if (!NarrowHomeLayout())
        return;
    SetWidth(Window.width() / 2);
    Log(QStringLiteral("PrimaryForm.Width: ") + QString::number(Window.width()));
}

void HomeButton::WidenForSettings() {
    if (Main.PGV_Main->currentWidget() != Main.Page_Opzioni || !NarrowHomeLayout())
        return;
    if (Window.width() < GV_MainFormWidth.load())
        SetWidth(Window.width() * 2);
}
