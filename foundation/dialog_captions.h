#pragma once
// The captions of the standard message dialogs (titles and buttons) in the current language. The
// user-interface part builds its message boxes from this snapshot; applying a language replaces
// it for the whole process.

#include <QString>

struct TDialogCaptions {
    QString Warning = QStringLiteral("Warning");
    QString Error = QStringLiteral("Error");
    QString Information = QStringLiteral("Information");
    QString Confirmation = QStringLiteral("Confirm");
    QString Yes = QStringLiteral("Yes");
    QString No = QStringLiteral("No");
    QString OK = QStringLiteral("OK");
    QString Cancel = QStringLiteral("Cancel");
    QString Retry = QStringLiteral("Retry");
    bool operator==(const TDialogCaptions&) const = default;
};

// The captions in force: English until a language is applied. Any thread.
TDialogCaptions GF_DialogCaptions();

// Loads the language (GF_LoadLanguageIniFromResources), then sets every caption to LF_TradStr of
// its key: "Attenzione", "Errore", "Informazione", "Conferma", "Si", "No", "OK", "Annulla",
// "Riprova" (a file without the key leaves the key itself as the caption). Main thread.
void GF_ApplyLanguage(const QString& LanguageName);
