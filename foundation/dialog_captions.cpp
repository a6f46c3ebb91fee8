#include "foundation/dialog_captions.h"

#include "foundation/guarded_value.h"
#include "foundation/language_lookup.h"

namespace {

GuardedValue<TDialogCaptions> CaptionsInForce;

}  // namespace

TDialogCaptions GF_DialogCaptions() { return CaptionsInForce.get(); }

void GF_ApplyLanguage(const QString& LanguageName) {
    GF_LoadLanguageIniFromResources(LanguageName);
    TDialogCaptions captions;
    captions.Warning = LF_TradStr(QStringLiteral("Attenzione"));
    captions.Error = LF_TradStr(QStringLiteral("Errore"));
    captions.Information = LF_TradStr(QStringLiteral("Informazione"));
    captions.Confirmation = LF_TradStr(QStringLiteral("Conferma"));
    captions.Yes = LF_TradStr(QStringLiteral("Si"));
    captions.No = LF_TradStr(QStringLiteral("No"));
    captions.OK = LF_TradStr(QStringLiteral("OK"));
    captions.Cancel = LF_TradStr(QStringLiteral("Annulla"));
    captions.Retry = LF_TradStr(QStringLiteral("Riprova"));
    CaptionsInForce = captions;
}
