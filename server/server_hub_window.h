#pragma once
// What the server half of the main window asks of the window itself: showing states, closing
// controllers, stopping the window's threads, refreshing labels, nudging the pointer. The window
// implements it; tests record the calls. Every call is made on the main thread.

#include "foundation/custom_types.h"

// What the window is doing; `ufClose` while it closes.
enum class TUserFinality : uint8_t { ufClose, ufOpen, ufHide };

// Why the signalling link does not come up: the server cannot be reached (refused, timed out, no
// route), or its certificate is one the configured CA file does not vouch for; none once it is up.
enum class TLinkProblem : uint8_t { None, Unreachable, CertificateRefused };

class IServerHubWindow {
public:
    virtual ~IServerHubWindow() = default;
    // Keeps and shows the client state (updateAppState).
    virtual void updateAppState(CT_TClientState state) = 0;
    virtual TUserFinality action() const = 0;
    // Clears the operator session the window shows (ResetOperatorInfo) and refreshes the account
    // labels (TextForLabelsAccount).
    virtual void ResetOperatorInfo() = 0;
    virtual void TextForLabelsAccount() = 0;
    // Closes every controlling connection with `reason` (CloseAllConrtolConnection).
    virtual void CloseAllConrtolConnection(CT_TReasonsToDisconnect reason) = 0;
    // Stops the window's background threads (StopAllThreads).
    virtual void StopAllThreads() = 0;
    // Moves the pointer to where it already is, so that the computer neither sleeps nor locks
    // (SimulateMouseActivity).
    virtual void SimulateMouseActivity() = 0;
    // Shows why the link does not come up, instead of a connection in progress without end.
    virtual void showLinkProblem(TLinkProblem) {}
};
