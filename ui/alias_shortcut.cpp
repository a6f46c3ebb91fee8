#include "ui/alias_shortcut.h"

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/string_utils.h"
#include "ui/message_functions.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

std::optional<QString> AskAlias() {
    // The prompt shows no text of its own; the argument names what is asked for.
    return MU_AskPassword(QStringLiteral("Notice"), QStringLiteral("Insert alias to connect"));
}

QString IdOfAlias(const QString& alias) {
    TDBUser* userDatabase = GV_UserDB.load();
    return userDatabase ? userDatabase->GetIdFromAlias(alias) : QString();
}

}  // namespace

bool IsTextEntry(const QWidget* focus) {
    if (!focus)
        return false;
    if (const auto* edit = qobject_cast<const QLineEdit*>(focus))
        return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QTextEdit*>(focus))
        return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(focus))
        return !edit->isReadOnly();
    if (qobject_cast<const QAbstractSpinBox*>(focus))
        return true;
    if (const auto* box = qobject_cast<const QComboBox*>(focus))
        return box->isEditable();
    return false;
}

bool HandleAliasShortcut(const QKeyEvent& event, const QWidget* focus, const AliasShortcutParts& Parts) {
    if (event.text() != QStringLiteral("@") || IsTextEntry(focus))
        return false;
    const std::optional<QString> alias = Parts.ask ? Parts.ask() : AskAlias();
    if (!alias || alias->isEmpty())
        return true;
    const QString id = Parts.lookUp ? Parts.lookUp(*alias) : IdOfAlias(*alias);
    if (!id.isEmpty() && Parts.connect)
        Parts.connect(FormatIDRemote(id));
    return true;
}
