#include "ui/kit/program_icons.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>
#include <mutex>

namespace {

constexpr int kSides[] = {16, 20, 24, 32, 48, 64};

std::mutex FailuresLock;
QStringList Failures;  // guarded by FailuresLock

void Remember(const QString& Name) {
    const std::lock_guard lock(FailuresLock);
    if (!Failures.contains(Name))
        Failures << Name;
}

// The picture's text with its colour put in; empty when there is no such icon.
QByteArray Picture(const QString& Name, const QColor& Colour) {
    QFile file(QStringLiteral(":/icons/") + Name + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QColor colour = Colour.isValid() ? Colour : QApplication::palette().color(QPalette::ButtonText);
    return file.readAll().replace("currentColor", colour.name().toLatin1());
}

QPixmap Render(QSvgRenderer& Renderer, int Side) {
    QPixmap pixmap(Side, Side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    Renderer.render(&painter, QRectF(0, 0, Side, Side));
    return pixmap;
}

}  // namespace

QIcon ProgramIcon(const QString& Name, const QColor& Colour) {
    QSvgRenderer renderer(Picture(Name, Colour));
    if (!renderer.isValid()) {
        Remember(Name);
        return {};
    }
    QIcon icon;
    for (const int side : kSides)
        icon.addPixmap(Render(renderer, side));
    return icon;
}

QPixmap ProgramPixmap(const QString& Name, int Side, const QColor& Colour) {
    QSvgRenderer renderer(Picture(Name, Colour));
    if (!renderer.isValid()) {
        Remember(Name);
        return {};
    }
    return Render(renderer, Side);
}

QString ProgramIconNameForGlyph(QChar Glyph) {
    struct Row {
        char16_t glyph;
        const char* name;
    };
    static constexpr Row kGlyphs[] = {
        {u'\u2398', "copy"},    {u'\u21BB', "refresh"}, {u'\u2395', "computer"}, {u'\u26BF', "lock"},
        {u'\u231A', "history"}, {u'\u2715', "close"},   {u'\u2716', "error"},    {u'\u2714', "check"},
        {u'\u25C9', "reveal"},  {u'\u2315', "search"},  {u'+', "add"},            {u'-', "remove"},
    };
    for (const Row& row : kGlyphs)
        if (Glyph == QChar(row.glyph))
            return QLatin1String(row.name);
    return QStringLiteral("glyph-%1").arg(Glyph.unicode(), 4, 16, QLatin1Char('0'));
}

QIcon ProgramWindowIcon() { return ProgramIcon(QStringLiteral("zandrex-remote")); }

QStringList ProgramIconFailures() {
    const std::lock_guard lock(FailuresLock);
    return Failures;
}
