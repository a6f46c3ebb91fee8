#pragma once
// The start-up extraction of the native libraries and the language files, before the real-time
// client exists (it loads its library when it is constructed).

#include <QString>
#include <QStringList>

// The file names the program writes the native libraries to.
inline const QString kRtcLibraryFile = QStringLiteral("libZandrexQUOL.so");
inline const QString kVideoRecorderLibraryFile = QStringLiteral("libQUOLVideoRec.so");

// The languages written to GV_LangFolder at start-up, in this order ("Japanese" is carried but
// not written).
const QStringList& ExtractedLanguageNames();

// With GV_DebugDLLPath set the real-time library is not extracted and is loaded from that folder;
// otherwise resource "ZANDC" is written to GV_UserFolder (GV_ProgramDataFolder when the user
// folder belongs to another account than this process's) and loaded from there. Either way the
// folder is used only when IsTrustedLibraryFile accepts the library in it; otherwise the refusal
// is logged and the library is loaded from the program's own folder (RtcLibraryFolder empty,
// GV_NativeLibFolder the program's folder). Then the library's version is logged, the language
// files are written (GF_ExtractLanguageFiles) and resource "VidRecDLL" goes to
// GV_ProgramDataFolder. Whatever folder is chosen, the loaders map a library only through
// LoadTrustedLibrary. Main thread, before the real-time client is created.
void GF_ExtractDLLs();

// The system's OpenSSL 3 serves the program: nothing to write.
void GF_EstraiDLLOpenSSL(bool Force);

// Writes resource "Lang" + name for each of ExtractedLanguageNames() to GV_LangFolder under the
// resource's name; the first exception ends the loop. Main thread.
void GF_ExtractLanguageFiles();
