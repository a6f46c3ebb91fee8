#pragma once
// What the server half of the main window asks of the desktop-viewer pipes and the companion
// programs. The companion side implements it; tests record the calls. Calls are made on the main
// thread. The operations arrive with the parts of the server half that use them.

class IViewerLinks {
public:
    virtual ~IViewerLinks() = default;
};
