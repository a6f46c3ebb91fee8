#include "ui/settings/account_check_mark.h"

#include "foundation/language_lookup.h"
#include "ui/kit/glyph_button.h"
#include "ui/settings/settings_widgets.h"

#include <QComboBox>
#include <QToolButton>

namespace {

// The glyphs of the program's glyph list: 12 a tick, 13 a cross.
constexpr char16_t kGlyphVerified = u'\u2714';
constexpr char16_t kGlyphRefused = u'\u2716';
const QColor kVerifiedColour(0x00, 0x80, 0x00);
// $000C43F4: red F4, green 43, blue 0C.
const QColor kRefusedColour(0xF4, 0x43, 0x0C);

void Colour(const SettingsWidgets& w, QChar glyph, const QColor& colour) {
    w.scGPCharGlyphButton_AccountCheck->setIcon(GlyphButton::GlyphIcon(glyph, colour));
    w.scGPCharGlyphButton_AccountCheck->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    w.scComboBox_MasterAccounts->setStyleSheet(QStringLiteral("QComboBox { border: 1px solid %1; }").arg(colour.name()));
}

}  // namespace

void ShowAccountVerified(const SettingsWidgets& Widgets, const QString& State) {
    QToolButton* mark = Widgets.scGPCharGlyphButton_AccountCheck;
    if (State == QLatin1String("OK")) {
        Colour(Widgets, QChar(kGlyphVerified), kVerifiedColour);
        mark->setText(LF_TradStr(QStringLiteral("Account verified")));
        return;
    }
    if (State == QLatin1String("KO")) {
        Colour(Widgets, QChar(kGlyphRefused), kRefusedColour);
        mark->setText(LF_TradStr(QStringLiteral("Account refused: wrong user name or password")));
        return;
    }
    // Hidden, but keeping its place, so that the combo does not change width with every answer.
    mark->setText(QString());
    mark->setIcon(GlyphButton::GlyphIcon(QChar(kGlyphRefused), Qt::transparent));
    mark->setStyleSheet(QStringLiteral("color: transparent;"));
    if (State.isEmpty())
        Widgets.scComboBox_MasterAccounts->setStyleSheet(QString());
}

bool AccountCheckMarkShown(const SettingsWidgets& Widgets) {
    return !Widgets.scGPCharGlyphButton_AccountCheck->text().isEmpty();
}
