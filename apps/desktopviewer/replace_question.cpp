#include "apps/desktopviewer/replace_question.h"

#include "foundation/language_lookup.h"
#include "transport/file_control.h"

#include <QFileInfo>

#include <QMessageBox>
#include <QPushButton>
#include <optional>

QStringList EntriesAllowedToReplace(const QStringList& entries, const ReplaceCheck& check) {
    QStringList allowed;
    std::optional<bool> forAll;  // set by "Yes to all" or "No to all"
    for (const QString& entry : entries) {
        const QString name = check.nameOf(entry);
        if (name.isEmpty())
            continue;
        if (!check.taken(name)) {
            allowed << entry;
            continue;
        }
        if (!forAll) {
            switch (check.ask(name, check.folder)) {
                case ReplaceAnswer::Replace: allowed << entry; continue;
                case ReplaceAnswer::Keep: continue;
                case ReplaceAnswer::ReplaceAll: forAll = true; break;
                case ReplaceAnswer::KeepAll: forAll = false; break;
            }
        }
        if (*forAll)
            allowed << entry;
    }
    return allowed;
}

QString LocalEntryName(const QString& localPath) {
    QString path = localPath;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return QFileInfo(path).fileName();
}

QString HostEntryName(const QString& entry) {
    QString path = entry.startsWith(QLatin1Char('.')) ? entry.mid(1) : entry.section(QLatin1Char('|'), 0, 0);
    while (path.endsWith(QLatin1Char('\\')) || path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return SafeBareFileName(path);
}

ReplaceAnswer AskReplaceInBox(QWidget* parent, const QString& name, const QString& folder) {
    QMessageBox box(QMessageBox::Question, LF_TradStr(QStringLiteral("Confirm")),
                    LF_TradStrArgs(QStringLiteral("A file or folder named \"@1\" already exists in \"@2\". Replace it?"), {name, folder}),
                    QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll, parent);
    box.setObjectName(QStringLiteral("ReplaceQuestion"));
    box.setTextFormat(Qt::PlainText);  // a name is shown as it is, never read as markup
    const struct {
        QMessageBox::StandardButton button;
        QString text;
        QString name;
    } buttons[] = {
        {QMessageBox::Yes, LF_TradStr(QStringLiteral("Yes")), QStringLiteral("ReplaceYes")},
        {QMessageBox::YesToAll, LF_TradStr(QStringLiteral("Yes to all")), QStringLiteral("ReplaceYesToAll")},
        {QMessageBox::No, LF_TradStr(QStringLiteral("No")), QStringLiteral("ReplaceNo")},
        {QMessageBox::NoToAll, LF_TradStr(QStringLiteral("No to all")), QStringLiteral("ReplaceNoToAll")},
    };
    for (const auto& shown : buttons) {
        box.button(shown.button)->setText(shown.text);
        box.button(shown.button)->setObjectName(shown.name);
    }
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    switch (box.exec()) {
        case QMessageBox::Yes: return ReplaceAnswer::Replace;
        case QMessageBox::YesToAll: return ReplaceAnswer::ReplaceAll;
        case QMessageBox::NoToAll: return ReplaceAnswer::KeepAll;
        default: return ReplaceAnswer::Keep;
    }
}
