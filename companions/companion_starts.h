#pragma once
// Writing and starting the companion programs. A process that plays the system account starts
// a companion in its session as the session's user; any other starts it as a child inside the
// job that ends it with the program, and only when the file passes IsTrustedLibraryFile (nobody
// but root or this process's user could have written it or its folders; a refusal is logged as
// the start's name + " refused " + path + ": " + reason). Every start returns the companion's
// process id, 0 on failure (logged). Any thread; each companion has one caller (see companion_files.h).

#include <QString>
#include <cstdint>

// Starts a desktop viewer for the host; its file was written ahead (GF_ExtractZRDesktopViewer).
uint32_t GF_StartZRDesktopViewer(const QString& HostId, const QString& Device, bool AsSystem);
// 1 without writing or starting anything while the file viewer is run by hand (PIDREVIEWER = 1).
uint32_t GF_StartFileTransferViewer(bool AsSystem);
uint32_t GF_StartInboxViewer(bool AsSystem);
uint32_t GF_StartZRChatExe(bool AsSystem);
uint32_t GF_StartPipeBridgeExe(bool AsSystem);
// Queues the print file for the preview's WHTOPRINT request, then writes and starts the preview.
uint32_t GF_StartVUDaridudAdurova(const QString& PrintFile, bool AsSystem);
// Starts the pipe bridge and keeps its id in GV_PID_PipeBridge; true when it started.
bool GF_StartPipeBridgeAndLoadSettings();
