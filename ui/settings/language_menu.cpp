#include "ui/settings/language_menu.h"

#include "companions/chat_messages.h"
#include "companions/file_viewer_messages.h"
#include "companions/inbox_requests.h"
#include "companions/pipe_bridge_messages.h"
#include "foundation/db_user.h"
#include "foundation/dialog_captions.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "ui/form_translation.h"

#include <QComboBox>
#include <QSignalBlocker>

GuardedValue<QString> GV_LanguageAdminArea{QStringLiteral("en_US")};

namespace {

// The program's language files, in list order.
const char* const kLanguageFiles[] = {"Italian", "English", "Spanish", "German", "French",
                                      "PortugueseBr", "ChineseSimpl", "Turkish", "Dutch"};

struct Site {
    const char* file;
    const char* caption;
    const char* domain;
    const char* wpml;
    const char* admin;
};

const Site kSites[] = {
    {"italian", "Italian", ".it", "it", "it_IT"},
    {"english", "English", ".com", "en", "en_US"},
    {"spanish", "Spanish", ".es", "es", "es_ES"},
    {"german", "German", ".de", "de", "de_DE"},
    {"french", "French", ".fr", "fr", "fr_FR"},
    {"portuguesebr", "Brazilian Portuguese", ".com.br", "pt-br", "pt_PT"},
    {"chinesesimpl", "Chinese Simplified", ".com", "en", "en_US"},
    {"chinesetrad", "Chinese Traditional", ".com", "en", "en_US"},
};

}  // namespace

TLangComboObj LanguageRow(const QString& Text, int Index) {
    TLangComboObj row{Index, Text, QStringLiteral(".com"), QStringLiteral("en"), QStringLiteral("en_US")};
    for (const Site& site : kSites)
        if (Text.toLower() == QLatin1String(site.file)) {
            row.Domain = QLatin1String(site.domain);
            row.suffixWpmlWordpress = QLatin1String(site.wpml);
            row.LanguageAdminArea = QLatin1String(site.admin);
        }
    return row;
}

QString LanguageCaption(const QString& Text) {
    for (const Site& site : kSites)
        if (Text.toLower() == QLatin1String(site.file))
            return QLatin1String(site.caption);
    return Text;
}

int GetLangFlagIndex(const QString& Name) {
    static const char* const flags[] = {"Italian", "English", "German", "French", "PortugueseBr", "Russian", "ChineseSimpl",
                                        "Dutch", "Polish", "Spanish", "ChineseTrad", "Korean", "Japanese", "Turkish"};
    for (int i = 0; i < int(std::size(flags)); ++i)
        if (Name == QLatin1String(flags[i]))
            return i;
    return -1;
}

void LanguageMenu::CreateLangMenu() {
    try {
        const QSignalBlocker quiet(Combo);
        Combo->clear();
        for (const char* file : kLanguageFiles) {
            const QString text = QLatin1String(file);
            Combo->addItem(LanguageCaption(text), text);
            Combo->setItemData(Combo->count() - 1, GetLangFlagIndex(text), kLangFlagRole);
        }
        Combo->setVisible(Combo->count() > 0);
        const QString current = GV_sCurrentLanguageName.get();
        const QString wanted = current.isEmpty() ? QStringLiteral("English") : current;
        for (int i = 0; i < Combo->count(); ++i)
            if (Combo->itemData(i).toString().compare(wanted, Qt::CaseInsensitive) == 0) {
                Combo->setCurrentIndex(i);
                break;
            }
    } catch (...) {
        LogCaughtException(QStringLiteral("TPrimaryForm.CreateLangMenu"));
    }
}

// Before the list is built its one item is captioned with its file name.
TLangComboObj LanguageMenu::Selected() const {
    const QString file = Combo->currentData().toString();
    return LanguageRow(file.isEmpty() ? Combo->currentText() : file, Combo->currentIndex());
}

void LanguageMenu::scGPComboBox_LanguageChange() {
    if (Combo->currentIndex() < 0)
        return;
    const TLangComboObj language = Selected();
    GV_sCurrentLanguageName = language.Text;
    GV_DomainBasedOnLanguageName = language.Domain;
    GV_LanguageCode = language.suffixWpmlWordpress;
    GV_LanguageAdminArea = language.LanguageAdminArea;
    if (TDBUser* user = GV_UserDB.load())
        user->SetConfigValue(QStringLiteral("LanguageFile"), language.Text, 0);
    GF_ApplyLanguage(language.Text);
    LF_TranslateForm(Combo->window(), 0, false);
    // Each sender tells only a companion that was started.
    GF_CHangeLanguageChat(language.Text);
    if (GV_PID_InboxViewer.load() != 0)
        GF_SendChangeLangToInboxViewer(language.Text);
    GF_SendChangeLangToFileViewer(language.Text);
    GF_CHangeLanguagePipeApp(language.Text);
    if (AfterTranslation)
        AfterTranslation();
}
