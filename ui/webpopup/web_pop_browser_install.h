#pragma once
// Puts the embedded browser's pop-up in place for the main window (ui/web_pop_browser.h) and
// prepares the browser engine's process environment: no GPU process (the pop-up shows a small
// page; a virtual display has no GPU), no remote-debugging port whatever the environment says,
// and, when the program runs as root, the engine's own sandbox off, since the engine refuses to
// start it for root. Called once at the start of main, before the application object and any
// thread exist (it changes the process environment).

void InstallWebPopBrowser();
