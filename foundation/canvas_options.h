#pragma once
// The colours and font of the viewer's drawing canvas, stored with the viewer's settings.

#include <QString>
#include <cstdint>

// A colour as the stored settings write it: 0x00BBGGRR, or 0xFF0000nn for system colour nn.
using TColor = uint32_t;
inline constexpr TColor clBtnFace = 0xFF00000F;
inline constexpr TColor clBlack = 0x00000000;

// Something whose settings can be copied from another object of a kind it knows.
class TPersistent {
public:
    virtual ~TPersistent() = default;
    // Copies Source's settings when this class knows Source's kind; false (nothing changed) for
    // any other, which is all a plain persistent knows.
    virtual bool Assign(const TPersistent& Source);
};

class TZRTC2D2Canvas_Options : public TPersistent {
public:
    TColor BackGroundColor = clBtnFace;
    TColor TextColor = clBlack;
    QString TextFontFamily = QStringLiteral("Open sans");

    // Takes the three settings from another canvas options object; refuses any other kind.
    bool Assign(const TPersistent& Source) override;
};
