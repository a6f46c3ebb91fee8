#pragma once
// The settings page of the main window: its widgets, their load and change tracking, the
// configuration-password gate that guards opening it, the question when leaving it with unsaved
// changes, and the two lock buttons. The unlock of the configuration lasts the run, until the
// lock button is used.
//
// Threads: main thread.

#include "ui/settings/settings_flags.h"
#include "ui/settings/language_menu.h"
#include "ui/settings/mode_switches.h"
#include "ui/settings/recording_controls.h"
#include "ui/settings/settings_load.h"
#include "ui/settings/settings_save_flow.h"
#include "ui/settings/settings_ui_hooks.h"
#include "ui/settings/settings_widgets.h"
#include "ui/settings/two_factor_switches.h"

#include <QObject>
#include <functional>
#include <optional>

struct PrimaryFormWidgets;

class PrintersPage;

class SettingsPages : public QObject {
public:
    // The questions and warnings; a test replaces them. Empty: the message functions.
    struct Seams {
        SettingsLoadSeams load{};
        std::function<std::optional<QString>(const QString& title, const QString& text)> askPassword{};
        std::function<void(const QString& title, const QString& text)> warn{};
        std::function<bool(const QString& title, const QString& text)> askConfirm{};
        // The recording folder question; empty: the folder dialog.
        ChooseFolder chooseFolder{};
    };

    // Builds the pages into the main window's Page_Opzioni. Main and Flags outlive this.
    SettingsPages(PrimaryFormWidgets& Main, SettingsChangeFlags& Flags, QObject* Parent);

    // Also the write's questions, warnings, proxy detection and socket proxy.
    void setSeams(Seams Value);
    const SettingsWidgets& widgets() const { return W; }
    // "Save all", the write and the program-wide copies, for the window and the sign-out.
    SettingsSaveFlow& saveFlow() { return FSave; }

    void SetAllSettingsFields(const QString& Caller);
    void LoadRecordingSettings();
    // Opens the settings, asking for the configuration password once per run when one is set.
    void scGPCharGlyphButton_OptionsClick();
    // Shows Target, asking first when the settings page has unsaved changes; Yes reloads them.
    void checkPendingSettings(QWidget* Target);
    // The same with the two home sub-pages to select; Yes keeps the unsaved values in the controls.
    void checkPendingSettings(QWidget* Target, QWidget* LoginPage, QWidget* ProductsPage);
    void scGPCharGlyphButton_LockOptionsClick();
    // The language list (CreateLangMenu, scGPComboBox_LanguageChange).
    LanguageMenu& languageMenu() { return FLanguage; }
    // The multi-user and beta-channel switches.
    ModeSwitches& modeSwitches() { return FModes; }
    // What the window translates again itself after a change of language (state and account
    // labels).
    void setWindowRetranslate(std::function<void()> Value) { FWindowRetranslate = std::move(Value); }
    void scGPCharGlyphButton_LockAddressBookClick();
    // The two-factor switches of the security page.
    TwoFactorSwitches& twoFactor() { return FTwoFactor; }
    // The answer to the announced account beside the accounts combo ("OK", "KO", else hidden).
    void ShowAccountVerified(const QString& State);
    bool useMasterAccountSwitch() const;
    // The printers page, refreshed each time its side button is clicked.
    PrintersPage& printersPage() { return *FPrinters; }

private:
    void ShowSideButtonPage(int Index);
    void LeaveTo(QWidget* Target, QWidget* LoginPage, QWidget* ProductsPage, bool Reload);
    void ShowTarget(QWidget* Target, QWidget* LoginPage, QWidget* ProductsPage);
    bool AskConfirm(const QString& Title, const QString& Text);
    void AfterLanguageChange();

    PrimaryFormWidgets& Main;
    SettingsChangeFlags& Flags;
    SettingsWidgets W;
    Seams FSeams;
    PrintersPage* FPrinters;  // a child of its page
    SettingsSaveFlow FSave{W, Flags, [this](const QString& Caller) { SetAllSettingsFields(Caller); }};
    LanguageMenu FLanguage{W.scGPComboBox_Language, [this] { AfterLanguageChange(); }};
    std::function<void()> FWindowRetranslate;
    ModeSwitches FModes{W, this};
    TwoFactorSwitches FTwoFactor{W, this};
    SettingsUiHooks FHooks{{.load = [this](const QString& Caller) { SetAllSettingsFields(Caller); },
                            .createLangMenu = [this] { FLanguage.CreateLangMenu(); },
                            .languageChange = [this] { FLanguage.scGPComboBox_LanguageChange(); }}};
};
