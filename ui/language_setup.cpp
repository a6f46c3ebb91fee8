#include "ui/language_setup.h"

#include "foundation/dialog_captions.h"
#include "foundation/global_vars.h"
#include "foundation/language_choice.h"
#include "foundation/program_log.h"
#include "ui/form_translation.h"

#include <exception>

void LF_ImpostaLingua(QWidget* Form) {
    try {
        const QString name = LF_StartLanguageName();
        GV_sCurrentLanguageName = name;
        GF_ApplyLanguage(name);
        if (name != kEnglishLanguage)
            LF_TranslateForm(Form, 0, true);
        GF_WriteLog(QStringLiteral("[UN_LanguageFunction.LF_ImpostaLingua] - GV_sCurrentLanguageName ") + name, true);
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[UN_LanguageFunction.LF_ImpostaLingua] - Error: ") + QString::fromLocal8Bit(e.what()), true);
    }
}
