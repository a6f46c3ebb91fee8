#pragma once
// The main window's caption for a rebranded build: the information-panel build ("ro") keeps only
// the remote-control and options buttons, or none of them without settings shown ("rs"); the
// invitation buttons follow the invitations flag; the options panel is as wide as the buttons
// left in it. Main thread.

struct PrimaryFormWidgets;

struct RebrandedCaptionFlags {
    bool Rebranded = false;
    bool ReceiveOnly = false;               // "ro"
    bool ReceiveOnlyShowSettings = false;   // "rs"
    bool InvitationsEnabled = true;

    static RebrandedCaptionFlags fromGlobals();
};

void ConfigureRebrandedCaption(PrimaryFormWidgets& Widgets, const RebrandedCaptionFlags& Flags);
