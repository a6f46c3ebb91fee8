#include "ui/viewer/rendering_options.h"

#include "foundation/exception_text.h"
#include "foundation/ini_file.h"

#include <QFileInfo>

uint32_t ReadInterpolationMode(const QString& IniPath) {
    try {
        if (!QFileInfo(IniPath).isFile())
            return kDefaultInterpolationMode;
        const int mode = IniFile(IniPath).ReadInteger(QStringLiteral("Rendering"), QStringLiteral("InterpolationMode"),
                                                      int(kDefaultInterpolationMode));
        // The value was always read as unsigned: a negative one is as far out of range as 9.
        return mode >= 0 && mode <= 7 ? uint32_t(mode) : kDefaultInterpolationMode;
    } catch (...) {
        LogCaughtException(QStringLiteral("ReadInterpolationMode"));
        return kDefaultInterpolationMode;
    }
}
