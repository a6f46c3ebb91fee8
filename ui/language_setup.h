#pragma once
// The language the program starts in, applied and shown on the main window.

class QWidget;

// Chooses the start language (LF_StartLanguageName), makes it current (GV_sCurrentLanguageName),
// applies it (GF_ApplyLanguage) and, unless it is exactly "English", translates Form. Logs
// "[UN_LanguageFunction.LF_ImpostaLingua] - GV_sCurrentLanguageName " + name (forced); a failure
// is logged as "[UN_LanguageFunction.LF_ImpostaLingua] - Error: " + reason. Main thread.
void LF_ImpostaLingua(QWidget* Form);
