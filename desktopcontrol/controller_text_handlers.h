#pragma once
// The controller's handlers of the messages a host sends (peer_messages.h), each registered on the
// controller's router (peer_text_dispatch.cpp): liveness, rights, closing announcements, video
// quality, privacy and the address book (the screen, monitor, pointer and desktop state reports
// go to the viewer screen service, viewerscreen/viewer_screen_service.h; the file manager's
// replies to the files service, files/files_service.h). Almost every message acts on the viewer
// the session holds for the sender (calls/call_service.h) and does nothing without one. The router hands them
// only what a host peer sent: a controller of this computer gets no say over this program's
// viewers. Each handler runs on the dispatching thread; a failure is thrown to the router, which
// logs it.

#include "desktopcontrol/desktop_control_types.h"
#include "desktopcontrol/host_text_handlers.h"

class IWinViewer;

// The viewer the session holds for the sender; null without one.
std::shared_ptr<IWinViewer> ViewerOf(const THostTextCall& Call);

// Liveness, rights, closing, quality, privacy, address book (controller_text_session.cpp).
void ControllerHeartBeat(const peer_message::HeartBeat& Message, const THostTextCall& Call);
void ControllerLivenessProbe(const peer_message::ContactProbe& Message, const THostTextCall& Call);
void ControllerRights(const peer_message::RightsReport& Message, const THostTextCall& Call);
void ControllerClose(const peer_message::ConnectionClosing& Message, const THostTextCall& Call);
void ControllerVideoQuality(const peer_message::VideoQualityChanged& Message, const THostTextCall& Call);
void ControllerPrivateMode(const peer_message::PrivacyModeReport& Message, const THostTextCall& Call);
void ControllerAddressBookRemoved(const peer_message::AddressBookRemoved& Message, const THostTextCall& Call);
// The host's answer to the lock-screen question: a locked session's text kept for its logon.
void ControllerLogonAnswer(const peer_message::LogonAnswer& Message, const THostTextCall& Call);
