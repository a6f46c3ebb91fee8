#include "ui/viewer/canvas_colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// The system colours a canvas option may name, by their numbers.
QPalette::ColorRole RoleOfSystemColor(uint32_t Index) {
    switch (Index) {
    case 5: return QPalette::Base;         // window background
    case 8: return QPalette::Text;         // window text
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;      // button face
    case 18: return QPalette::ButtonText;
    default: return QPalette::Window;
    }
}

}  // namespace

QColor QColorOfTColor(TColor Color) {
    if ((Color & 0xFF000000u) == 0xFF000000u)
        return QGuiApplication::palette().color(RoleOfSystemColor(Color & 0xFFu));
    return QColor(int(Color & 0xFF), int((Color >> 8) & 0xFF), int((Color >> 16) & 0xFF));
}
