#pragma once
// What the main window refreshes when it is about to be shown after the account information was
// read (SetFormInormationforShow): the home page's lists, the tray icon and the branding panels,
// then the instance's facts in the log. Main thread.

#include <functional>

struct ShowInformationParts {
    // Each step belongs to the part that owns its list or panel; an empty one is skipped.
    std::function<void()> fillLastConnectedHosts{};
    std::function<void()> fillAddressBookRelations{};
    std::function<void()> fillConnectedControls{};
    std::function<void()> putRebrandedTrayIcon{};
    std::function<void()> refreshBrandingPanels{};
};

void RefreshInformationForShow(const ShowInformationParts& Parts);
