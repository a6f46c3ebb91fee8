#pragma once
// The controller's handlers of the words a host sends (peer_text_vocabulary.h): screen and
// monitor reports, liveness, rights, desktop state, closing announcements, the pointer, the file
// manager's replies, video quality, privacy and the address book. Almost every word acts on the
// viewer the session component holds for the sender and does nothing without one. A word only a
// host sends is acted on only when a host peer sent it: a controller of this computer gets no say
// over this program's viewers. Each handler runs on the dispatching thread; a failure is thrown to
// the dispatcher, which logs it.

#include "desktopcontrol/desktop_control_types.h"
#include "desktopcontrol/host_text_handlers.h"
#include "transport/protocol/peer_text_vocabulary.h"

#include <QPoint>
#include <vector>

class IWinViewer;

// The viewer the session component holds for the sender; null without one.
std::shared_ptr<IWinViewer> ViewerOf(const THostTextCall& Call);

// Runs the handler of a host's word, once the gate found the sender to be this side's host; a
// word without one does nothing.
void RunControllerWord(const THostTextCall& Call, const TPeerTextVocabularyEntry& Entry);

// Screen, monitors and pointer (controller_text_screen.cpp).
void ControllerMonitorChanging(const THostTextCall& Call);
void ControllerScreenInfo(const THostTextCall& Call);
void ControllerMonitorResolutions(const THostTextCall& Call);
void ControllerMonitorsUpdate(const THostTextCall& Call);
void ControllerMonitorResolutionChanged(const THostTextCall& Call);
void ControllerPointer(const THostTextCall& Call);

// Liveness, rights, desktop state, closing, files, quality, privacy, address book
// (controller_text_session.cpp).
void ControllerHeartBeat(const THostTextCall& Call);
void ControllerLivenessProbe(const peer_message::ContactProbe& Message, const THostTextCall& Call);
void ControllerRights(const THostTextCall& Call);
void ControllerGUIState(const THostTextCall& Call);
void ControllerClose(const THostTextCall& Call);
void ControllerFileDeleted(const peer_message::FolderDeleted& Message, const THostTextCall& Call);
void ControllerFilesDeleted(const peer_message::FilesDeleted& Message, const THostTextCall& Call);
void ControllerFolderCreated(const THostTextCall& Call);
void ControllerDropPath(const THostTextCall& Call);
void ControllerVideoQuality(const THostTextCall& Call);
void ControllerPrivateMode(const THostTextCall& Call);
void ControllerAddressBookRemoved(const THostTextCall& Call);

// The host's pointer of that name at Position made the viewer's: a standard shape from the cursor
// table (the arrow for a name it lacks), or for "CUSTOM" the viewer's own record moved. Nothing
// for an empty name.
void ApplyPointerShape(IWinViewer& Viewer, const QString& Name, QPoint Position);
