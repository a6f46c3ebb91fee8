// Loaded into a program under test as "zrwidgetmap:<folder>": every 100 ms the program's shown
// widgets and menu entries that have an object name go to <folder>/widgets-<pid>.txt, one a line,
// "<objectName> <x> <y> <width> <height>" in screen coordinates of the part of the widget that is
// really on the screen (a widget scrolled away or covered by its parent's edge is left out). The
// file is replaced whole, so a reader never sees half of it. A menu bar's entries are listed as
// "<the menu's objectName>.title".
//
// Beside it, <folder>/states-<pid>.txt tells what the user reads and ticks, shown or not, one a
// line: "label <objectName> <text>" for every named label, and
// "action <objectName> <checked 0|1> <text>" for every named menu entry, in menu order.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGenericPlugin>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

namespace {

class WidgetMapWriter : public QObject {
public:
    explicit WidgetMapWriter(const QString& folder)
        : FFile(QDir(folder).filePath(QStringLiteral("widgets-%1.txt").arg(QCoreApplication::applicationPid()))),
          FStatesFile(QDir(folder).filePath(QStringLiteral("states-%1.txt").arg(QCoreApplication::applicationPid()))) {
        connect(&FTimer, &QTimer::timeout, this, [this] { write(); });
        FTimer.start(100);
    }

private:
    static QByteArray Line(const QString& name, const QRect& onScreen) {
        return name.toUtf8() + ' ' + QByteArray::number(onScreen.x()) + ' ' + QByteArray::number(onScreen.y()) + ' ' +
               QByteArray::number(onScreen.width()) + ' ' + QByteArray::number(onScreen.height()) + '\n';
    }

    static void collect(const QWidget& widget, QByteArray& lines) {
        if (!widget.isVisible())
            return;
        const QRect shown = widget.visibleRegion().boundingRect();
        if (!widget.objectName().isEmpty() && !shown.isEmpty())
            lines += Line(widget.objectName(), QRect(widget.mapToGlobal(shown.topLeft()), shown.size()));
        // A menu's entries are no widgets of their own; the named ones are listed like widgets.
        if (const auto* menu = qobject_cast<const QMenu*>(&widget)) {
            for (const QAction* action : menu->actions()) {
                const QRect at = menu->actionGeometry(const_cast<QAction*>(action));
                if (!action->objectName().isEmpty() && action->isVisible() && !at.isEmpty())
                    lines += Line(action->objectName(), QRect(menu->mapToGlobal(at.topLeft()), at.size()));
            }
        }
        if (const auto* bar = qobject_cast<const QMenuBar*>(&widget)) {
            for (QAction* action : bar->actions()) {
                const QRect at = bar->actionGeometry(action);
                if (action->menu() && !action->menu()->objectName().isEmpty() && action->isVisible() && !at.isEmpty())
                    lines += Line(action->menu()->objectName() + QStringLiteral(".title"),
                                  QRect(bar->mapToGlobal(at.topLeft()), at.size()));
            }
        }
        for (const QObject* child : widget.children())
            if (child->isWidgetType())
                collect(*static_cast<const QWidget*>(child), lines);
    }

    static void collectStates(const QWidget& window, QByteArray& lines) {
        for (const QLabel* label : window.findChildren<QLabel*>())
            if (!label->objectName().isEmpty())
                lines += "label " + label->objectName().toUtf8() + ' ' + label->text().toUtf8() + '\n';
        for (const QMenu* menu : window.findChildren<QMenu*>())
            for (const QAction* action : menu->actions())
                if (!action->objectName().isEmpty())
                    lines += "action " + action->objectName().toUtf8() + ' ' + (action->isChecked() ? '1' : '0') + ' ' +
                             action->text().toUtf8() + '\n';
    }

    static void replace(const QString& name, const QByteArray& lines, QByteArray& written) {
        if (lines == written)
            return;
        QSaveFile file(name);
        if (file.open(QIODevice::WriteOnly) && file.write(lines) == lines.size() && file.commit())
            written = lines;
    }

    void write() {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        QByteArray lines, states;
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            collect(*window, lines);
            collectStates(*window, states);
        }
        replace(FFile, lines, FWritten);
        replace(FStatesFile, states, FStatesWritten);
    }

    QString FFile;
    QString FStatesFile;
    QTimer FTimer;
    QByteArray FWritten;
    QByteArray FStatesWritten;
};

class WidgetMapPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "widget_map.json")

public:
    QObject* create(const QString& key, const QString& mapFile) override {
        if (key != QLatin1String("zrwidgetmap") || mapFile.isEmpty())
            return nullptr;
        return new WidgetMapWriter(mapFile);
    }
};

}  // namespace

#include "widget_map_plugin.moc"
