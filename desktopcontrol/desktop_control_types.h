#pragma once
// The small value types in the session component's interface.

#include <QString>
#include <cstdint>
#include <vector>

// What a peer event reported to the host program was: a controller's message, a frame, a drop of
// files, an input event.
enum class TPerrEvent : uint8_t { TPE_Msg, TPE_Frame, TPE_DropPath, TPE_DeskEvent };

// Why a host closes a controller's call.
enum class TReasonsToDisconnect : uint8_t {
    toUpdate, toRestart, toDisconnect, toIstallService, toChangeDisplaySettings, toRestartSystem
};

// One display mode as offered to a controller: its index in the monitor's modes as decimal text,
// and width "x" height.
struct TZRTCScreenResolution {
    QString id;
    QString Name;
};

// One accepted pixel size of a monitor, the refresh rates seen for it, the colour depth of its
// first mode.
struct ZRTCTDisplayMode {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<int32_t> Frequences;
    std::vector<int32_t> BitMode;
};

// One local monitor: its position in the enumeration (0 first), the display's device name, the
// pixel size of its area on the desktop, its accepted modes, whether it is the primary one.
struct ZRTCMonitor {
    int32_t id = 0;
    QString name;
    int32_t wdith = 0;
    int32_t height = 0;
    std::vector<ZRTCTDisplayMode> DisplayModes;
    bool Primary = false;
};
