#pragma once
// Where the partner's information shows in a rebranded build (run whenever the window is
// prepared for showing). Without a company name the normal home page and About links show.
// With one: the program name in the title; with "ro" the frame sits in the left panel in place of
// the recent incoming connections, otherwise in the right panel in place of the recent
// connections; with a custom icon the frame also replaces the logos of the About page and the
// login page, and the support, licence and information panels hide. Frames of an earlier run are
// removed first, so that a second show does not pile them up.
//
// Threads: main thread.

struct AboutPageWidgets;
struct HomePageWidgets;
struct PrimaryFormWidgets;

void populateRebrandedInfosInMainFormaControlPanel(PrimaryFormWidgets& Main, const HomePageWidgets& Home,
                                                   const AboutPageWidgets& About);
