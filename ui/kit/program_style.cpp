#include "ui/kit/program_style.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace {

struct Colours {
    QColor window, text, base, alternateBase, button, buttonText, highlight, highlightedText, link, disabledText,
        toolTipBase, toolTipText, placeholder;
};

// Text on its ground keeps a contrast of at least 4.5:1 in both, also where disabled.
const Colours kLight{.window = QColor(0xf3, 0xf4, 0xf6),
                     .text = QColor(0x1f, 0x23, 0x28),
                     .base = QColor(0xff, 0xff, 0xff),
                     .alternateBase = QColor(0xf6, 0xf8, 0xfa),
                     .button = QColor(0xe9, 0xec, 0xef),
                     .buttonText = QColor(0x1f, 0x23, 0x28),
                     .highlight = QColor(0x1f, 0x5f, 0xaa),
                     .highlightedText = QColor(0xff, 0xff, 0xff),
                     .link = QColor(0x1a, 0x55, 0x9c),
                     .disabledText = QColor(0x6a, 0x70, 0x78),
                     .toolTipBase = QColor(0xff, 0xfb, 0xe6),
                     .toolTipText = QColor(0x1f, 0x23, 0x28),
                     .placeholder = QColor(0x6a, 0x70, 0x78)};
const Colours kDark{.window = QColor(0x24, 0x27, 0x2c),
                    .text = QColor(0xe8, 0xea, 0xed),
                    .base = QColor(0x1b, 0x1d, 0x21),
                    .alternateBase = QColor(0x2a, 0x2d, 0x33),
                    .button = QColor(0x33, 0x37, 0x3d),
                    .buttonText = QColor(0xe8, 0xea, 0xed),
                    .highlight = QColor(0x2f, 0x6b, 0xb8),
                    .highlightedText = QColor(0xff, 0xff, 0xff),
                    .link = QColor(0x8a, 0xb8, 0xf0),
                    .disabledText = QColor(0x9a, 0xa0, 0xa8),
                    .toolTipBase = QColor(0x33, 0x37, 0x3d),
                    .toolTipText = QColor(0xe8, 0xea, 0xed),
                    .placeholder = QColor(0x9a, 0xa0, 0xa8)};

}  // namespace

bool DesktopPrefersDark(const QPalette& Desktop) {
    return Desktop.color(QPalette::Window).lightnessF() < Desktop.color(QPalette::WindowText).lightnessF();
}

QPalette ProgramPalette(bool Dark) {
    const Colours& c = Dark ? kDark : kLight;
    QPalette palette;
    palette.setColor(QPalette::Window, c.window);
    palette.setColor(QPalette::WindowText, c.text);
    palette.setColor(QPalette::Base, c.base);
    palette.setColor(QPalette::AlternateBase, c.alternateBase);
    palette.setColor(QPalette::Text, c.text);
    palette.setColor(QPalette::Button, c.button);
    palette.setColor(QPalette::ButtonText, c.buttonText);
    palette.setColor(QPalette::BrightText, Dark ? QColor(0xff, 0x8a, 0x80) : QColor(0xb0, 0x1e, 0x14));
    palette.setColor(QPalette::Highlight, c.highlight);
    palette.setColor(QPalette::HighlightedText, c.highlightedText);
    palette.setColor(QPalette::Link, c.link);
    palette.setColor(QPalette::LinkVisited, c.link);
    palette.setColor(QPalette::ToolTipBase, c.toolTipBase);
    palette.setColor(QPalette::ToolTipText, c.toolTipText);
    palette.setColor(QPalette::PlaceholderText, c.placeholder);
    palette.setColor(QPalette::Light, c.button.lighter(125));
    palette.setColor(QPalette::Midlight, c.button.lighter(110));
    palette.setColor(QPalette::Mid, c.button.darker(125));
    palette.setColor(QPalette::Dark, c.button.darker(160));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, c.disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, c.button.darker(115));
    return palette;
}

void ApplyProgramStyle(QApplication& Application) {
    const bool dark = DesktopPrefersDark(QApplication::palette());
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        Application.setStyle(fusion);
    Application.setPalette(ProgramPalette(dark));
}
