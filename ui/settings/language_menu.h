#pragma once
// The language list of the general page (CreateLangMenu) and the change of language it makes at
// once (scGPComboBox_LanguageChange): the program-wide language values, LanguageFile stored, the
// language applied and the window translated again, CHANGELANG to every companion program that
// was started, and the captions the window builds itself translated again.
//
// Threads: main thread.

#include "foundation/guarded_value.h"

#include <QString>
#include <functional>

class QComboBox;

// TLangComboObj: what each item of the list stands for.
struct TLangComboObj {
    int Index = 0;
    QString Text;                 // the language file name
    QString Domain;               // domain suffix of the maker's web site
    QString suffixWpmlWordpress;  // language code of the maker's web pages
    QString LanguageAdminArea;    // locale of the web admin area
};

// The admin-area locale of the current language (the other language values are the
// foundation's).
extern GuardedValue<QString> GV_LanguageAdminArea;

// The row of a language file name, chosen ignoring case; a name without a row of its own gets
// its name as caption and the ".com" site in English.
TLangComboObj LanguageRow(const QString& Text, int Index = 0);
QString LanguageCaption(const QString& Text);
// The flag image of a language name, compared exactly; -1: none.
int GetLangFlagIndex(const QString& Name);

// The item's data role holding its flag index.
constexpr int kLangFlagRole = 0x0101;

class LanguageMenu {
public:
    // After the window is translated again: the captions it builds itself (state label, account
    // labels, menus, quality items).
    using Retranslate = std::function<void()>;

    // The window translated again is the one holding Combo.
    LanguageMenu(QComboBox* Combo, Retranslate AfterTranslation) : Combo(Combo), AfterTranslation(std::move(AfterTranslation)) {}

    // Builds the nine items and selects the current language (English when none is set), without
    // running the change. Errors are swallowed.
    void CreateLangMenu();
    // The selected item's language made current at once.
    void scGPComboBox_LanguageChange();
    // The object of the selected item.
    TLangComboObj Selected() const;

private:
    QComboBox* Combo;
    Retranslate AfterTranslation;
};
