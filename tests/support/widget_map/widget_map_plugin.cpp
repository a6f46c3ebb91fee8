// Loaded into a program under test as "zrwidgetmap:<folder>": every 100 ms the program's shown
// widgets and menu entries that have an object name go to <folder>/widgets-<pid>.txt, one a line,
// "<objectName> <x> <y> <width> <height> <text>" in screen coordinates of the part of the widget
// that is really on the screen (a widget scrolled away or covered by its parent's edge is left
// out); <text> is what a label, button or edit shows, percent-encoded (empty for other widgets).
// The file is replaced whole, so a reader never sees half of it.

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGenericPlugin>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

namespace {

class WidgetMapWriter : public QObject {
public:
    explicit WidgetMapWriter(const QString& folder)
        : FFile(QDir(folder).filePath(QStringLiteral("widgets-%1.txt").arg(QCoreApplication::applicationPid()))) {
        connect(&FTimer, &QTimer::timeout, this, [this] { write(); });
        FTimer.start(100);
    }

private:
    static QByteArray Line(const QString& name, const QRect& onScreen, const QString& text = {}) {
        return name.toUtf8() + ' ' + QByteArray::number(onScreen.x()) + ' ' + QByteArray::number(onScreen.y()) + ' ' +
               QByteArray::number(onScreen.width()) + ' ' + QByteArray::number(onScreen.height()) + ' ' +
               text.toUtf8().toPercentEncoding() + '\n';
    }

    static QString ShownText(const QWidget& widget) {
        if (const auto* label = qobject_cast<const QLabel*>(&widget))
            return label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
            return button->text();
        if (const auto* edit = qobject_cast<const QLineEdit*>(&widget))
            return edit->text();
        return {};
    }

    static void collect(const QWidget& widget, QByteArray& lines) {
        if (!widget.isVisible())
            return;
        const QRect shown = widget.visibleRegion().boundingRect();
        if (!widget.objectName().isEmpty() && !shown.isEmpty())
            lines += Line(widget.objectName(), QRect(widget.mapToGlobal(shown.topLeft()), shown.size()), ShownText(widget));
        // A menu's entries are no widgets of their own; the named ones are listed like widgets.
        if (const auto* menu = qobject_cast<const QMenu*>(&widget)) {
            for (const QAction* action : menu->actions()) {
                const QRect at = menu->actionGeometry(const_cast<QAction*>(action));
                if (!action->objectName().isEmpty() && action->isVisible() && !at.isEmpty())
                    lines += Line(action->objectName(), QRect(menu->mapToGlobal(at.topLeft()), at.size()));
            }
        }
        for (const QObject* child : widget.children())
            if (child->isWidgetType())
                collect(*static_cast<const QWidget*>(child), lines);
    }

    void write() {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        QByteArray lines;
        for (const QWidget* window : QApplication::topLevelWidgets())
            collect(*window, lines);
        if (lines == FWritten)
            return;
        QSaveFile file(FFile);
        if (file.open(QIODevice::WriteOnly) && file.write(lines) == lines.size() && file.commit())
            FWritten = lines;
    }

    QString FFile;
    QTimer FTimer;
    QByteArray FWritten;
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
