#pragma once
// The "@" shortcut of the main window: it asks for an alias and connects to the host behind it.
// It acts only when the focus is outside every text-entry control, so that "@" can still be typed
// into the login's user name (an e-mail address) and every other edit. Main thread.

#include <QString>
#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

struct AliasShortcutParts {
    // The password prompt titled "Notice" (MU_AskPassword); no value when cancelled.
    std::function<std::optional<QString>()> ask{};
    // The host identifier of an alias, empty when none (TDBUser::GetIdFromAlias of the user
    // database); empty function: that database.
    std::function<QString(const QString& alias)> lookUp{};
    // A found host: its identifier, grouped by three digits, goes into the target box, the focus
    // into the password box, and the connect button's action runs.
    std::function<void(const QString& groupedId)> connect{};
};

// The focus is in a control that takes typed text.
bool IsTextEntry(const QWidget* focus);

// True when the key was the shortcut and has been consumed.
bool HandleAliasShortcut(const QKeyEvent& event, const QWidget* focus, const AliasShortcutParts& Parts);
