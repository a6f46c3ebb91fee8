#pragma once
// The session-recording controls of the general page, an operator's only: the switch switched
// on without an operator logged in goes back off (scGPToggleSwitch_AllowAutoRecChangeState); the
// "Path" button (scGPButton_SelPath) asks for a folder and puts it, with a trailing "/", in the
// recording-folder box, or without an operator switches recording off and asks nothing.
//
// Threads: main thread.

#include "ui/settings/settings_widgets.h"

#include <QString>
#include <functional>

class QObject;

// The folder question: Title, the folder it starts in; an empty text when cancelled.
using ChooseFolder = std::function<QString(const QString& Title, const QString& StartFolder)>;

// Connects the switch and the button for as long as Context lives. An empty Choose: the
// folder-picking file dialog.
void ConnectRecordingControls(const SettingsWidgets& Widgets, QObject* Context, std::function<ChooseFolder()> Choose);

void scGPButton_SelPathClick(const SettingsWidgets& Widgets, const ChooseFolder& Choose);
