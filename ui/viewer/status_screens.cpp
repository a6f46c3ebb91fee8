#include "ui/viewer/status_screens.h"

namespace {

constexpr char kRestarting[] =
    "Disconnected by the remote client because the program is restarting. Waiting for reconnection...";

}  // namespace

std::optional<TStatusScreen> StatusScreen(ViewerStatus Status) {
    using enum TStatusCursor;
    using enum TStatusLowerLine;
    switch (Status) {
    case ViewerStatus::Connected:
    case ViewerStatus::DisconnectedToRestartSystem:
        return std::nullopt;
    case ViewerStatus::Disconnected:
        return TStatusScreen{"Remote client disconnected. Trying to reconnect...", Default, true, None};
    case ViewerStatus::Connecting:
        return TStatusScreen{"Connection in progress...", Hourglass, true, None};
    case ViewerStatus::Disconnecting:
        return TStatusScreen{"Disconnection in progress...", Unchanged, false, None};
    case ViewerStatus::Freezed:
        return TStatusScreen{"Screencast problem. Trying to reconnect...", Hourglass, true, None};
    case ViewerStatus::Unknow:
        return TStatusScreen{"Waiting...", Hourglass, true, None};
    case ViewerStatus::DisconnectedByHost:
        return TStatusScreen{"Disconnected by the remote client", Default, true, None};
    case ViewerStatus::WinLocked:
        return TStatusScreen{"Windows is locked", Unchanged, false, None};
    case ViewerStatus::RDPMinimized:
        return TStatusScreen{"Remote screen cannot be shown because a contemporary Remote Desktop session has "
                             "been minimized or closed",
                             Default, false, None};
    case ViewerStatus::DisconnectedToUpdate:
        return TStatusScreen{"Disconnected by the remote client because the program is updating. Waiting for "
                             "reconnection...",
                             Hourglass, true, Countdown};
    case ViewerStatus::TryToReconnect:
        return TStatusScreen{"Reconnection in progress...", Hourglass, true, Attempt};
    case ViewerStatus::DisconnectedToRestart:
    case ViewerStatus::DisconnectedToChangeDisplaySettings:
        return TStatusScreen{kRestarting, Hourglass, true, Countdown};
    case ViewerStatus::AutoConnectionFailed:
        return TStatusScreen{"Unable to reconnect. Please try again manually", Default, true, None};
    case ViewerStatus::DisconnectedToInstallService:
        return TStatusScreen{"Disconnected by the remote client because the program is installing as service. "
                             "Waiting for reconnection...",
                             Hourglass, true, Countdown};
    case ViewerStatus::ChangingScreen:
        return TStatusScreen{"Monitor change in progress...", Hourglass, true, None};
    case ViewerStatus::DisconnectedToChangeIDUser:
        // Two blanks and the closing ".. " are the text users have always seen.
        return TStatusScreen{"Disconnected by the remote client due to user change.  You will be reconnected in "
                             "another tab.. ",
                             Default, true, None};
    case ViewerStatus::ConnectionFailed:
        return TStatusScreen{"An error occurred during connection. Try again later.", Default, true, None};
    }
    return std::nullopt;
}
