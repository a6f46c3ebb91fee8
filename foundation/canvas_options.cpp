#include "foundation/canvas_options.h"

#include "foundation/program_log.h"

#include <typeinfo>

bool TPersistent::Assign(const TPersistent& Source) {
    GF_WriteLog(QStringLiteral("[TPersistent.Assign] cannot assign a %1 to a %2")
                    .arg(QString::fromLatin1(typeid(Source).name()), QString::fromLatin1(typeid(*this).name())),
                false);
    return false;
}

bool TZRTC2D2Canvas_Options::Assign(const TPersistent& Source) {
    const auto* options = dynamic_cast<const TZRTC2D2Canvas_Options*>(&Source);
    if (!options)
        return TPersistent::Assign(Source);
    BackGroundColor = options->BackGroundColor;
    TextColor = options->TextColor;
    TextFontFamily = options->TextFontFamily;
    return true;
}
