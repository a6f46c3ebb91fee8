#pragma once
// The restricted ID/IP list of the security page: Enter in the edit or the add button appends a
// valid entry (GF_IsValidIDOrIP; an identifier without its blanks, as the admission compares it;
// the same entry may come twice), anything else shows "Insert valid ID or IP"; the remove button
// and the list's "Delete" menu item delete the selected entries. The list reaches the store only
// through the save.
//
// Threads: main thread.

#include "ui/settings/settings_widgets.h"

class QObject;

// Connects the edit, both buttons and the list's context menu for as long as Context lives.
void ConnectRestrictedList(const SettingsWidgets& Widgets, QObject* Context);

// scGPGlyphButton_addIPIDClick: the edit's text added when valid.
void AddRestrictedEntry(const SettingsWidgets& Widgets);
// scGPGlyphButton_RemovePIDClick (and Delete1Click).
void RemoveRestrictedEntries(const SettingsWidgets& Widgets);
