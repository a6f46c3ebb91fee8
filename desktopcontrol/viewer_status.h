#pragma once
// The connection state of a viewer, as its drawing panel shows it. The numbers are the ones the
// state always had; nothing stores them, but logs and tests name them.

#include <cstdint>

enum class ViewerStatus : uint8_t {
    Disconnected,
    Connecting,
    Connected,
    Disconnecting,
    Freezed,
    Unknow,
    DisconnectedByHost,
    WinLocked,
    RDPMinimized,
    DisconnectedToUpdate,
    TryToReconnect,
    DisconnectedToRestart,
    AutoConnectionFailed,
    DisconnectedToInstallService,
    ChangingScreen,
    DisconnectedToChangeDisplaySettings,
    DisconnectedToChangeIDUser,
    DisconnectedToRestartSystem,
    ConnectionFailed,
};
