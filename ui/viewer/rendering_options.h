#pragma once
// The drawing panel's rendering choice, which an administrator may set in "SConf.ini" beside the
// program: section "Rendering", key "InterpolationMode", 0 (nearest pixel) to 7.

#include <QString>
#include <cstdint>

inline constexpr uint32_t kDefaultInterpolationMode = 5;

// The mode from the file at IniPath: 5 when the file or the key is missing, unreadable, or out of
// 0..7. Any thread.
uint32_t ReadInterpolationMode(const QString& IniPath);
