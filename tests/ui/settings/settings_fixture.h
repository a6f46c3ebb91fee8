#pragma once
// A main window over two real encrypted databases (the user's and the machine's), with the
// settings page's questions, proxy detection and socket proxy answered by the test.

#include "foundation/global_vars.h"
#include "tests/ui/program_databases.h"
#include "ui/kit/password_edit.h"
#include "ui/primary_form.h"
#include "ui/settings/settings_pages.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Databases.Install(), QString());
        ResetGlobals();
        Window = std::make_unique<TPrimaryForm>();
        Window->settings().setSeams(Seams());
    }
    void TearDown() override {
        Window.reset();
        ResetGlobals();
    }
    static void ResetGlobals() {
        GV_OperatorInfo.update([](CT_TOperatorInfo& info) { info.Reset(); });
        GV_SettingsUnlockPassword = QString();
        GV_AddressBookUnlockPassword = QString();
        GV_ConnectionRestricted = false;
        GV_RestrictedIDIP = QStringList();
        GV_DebugMode = false;
        GV_LoadingSettings = false;
    }
    static void LogIn() { GV_OperatorInfo.update([](CT_TOperatorInfo& info) { info.sOperatorRole = QStringLiteral("admin"); }); }

    SettingsPages::Seams Seams() {
        SettingsPages::Seams seams;
        seams.load.proxyInfo = [this](QString& host, int32_t& port) {
            if (DetectedHost.isEmpty())
                return false;
            host = DetectedHost;
            port = DetectedPort;
            return true;
        };
        seams.load.setSocketProxy = [this](const std::optional<QNetworkProxy>& proxy) { SocketProxy = proxy; ++ProxySets; };
        seams.load.hostPassword = [this] { return Databases.System->GetConfigValueS(QStringLiteral("HP")); };
        seams.askPassword = [this](const QString&, const QString& text) {
            Asked << text;
            return PasswordAnswer;
        };
        seams.warn = [this](const QString& title, const QString& text) { Warned << title + QLatin1Char('|') + text; };
        seams.askConfirm = [this](const QString& title, const QString& text) {
            Asked << title + QLatin1Char('|') + text;
            return ConfirmAnswer;
        };
        return seams;
    }

    void Store(const char* key, const QString& value, int number = 0) {
        ASSERT_TRUE(Databases.User->SetConfigValue(QLatin1String(key), value, number));
    }
    void StoreSystem(const char* key, const QString& value, int number = 0) {
        ASSERT_TRUE(Databases.System->SetConfigValue(QLatin1String(key), value, number));
    }
    void Load() { Window->settings().SetAllSettingsFields(QStringLiteral("test")); }

    const SettingsWidgets& W() const { return Window->settings().widgets(); }
    bool On(const char* name) const { return W().button(QLatin1String(name))->isChecked(); }
    QAbstractButton* Button(const char* name) const { return W().button(QLatin1String(name)); }
    QLineEdit* Edit(const char* name) const { return W().edit(QLatin1String(name)); }
    const SettingsChangeFlags& Flags() const { return Window->settingsFlags(); }
    bool AnyFlag() const { return Flags()._modified || Flags()._SouldSendModify || Flags()._ShouldChangeServer; }

    ProgramDatabases Databases;
    std::unique_ptr<TPrimaryForm> Window;
    QString DetectedHost;
    int32_t DetectedPort = 0;
    std::optional<QNetworkProxy> SocketProxy;
    int ProxySets = 0;
    std::optional<QString> PasswordAnswer;
    bool ConfirmAnswer = false;
    QStringList Asked, Warned;
};
