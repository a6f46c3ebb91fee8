// Loaded into a program under test as "zrwidgetmap:<folder>": every 100 ms the program's shown
// widgets and menu entries that have an object name go to <folder>/widgets-<pid>.txt, one a line,
// "<objectName> <x> <y> <width> <height>" in screen coordinates of the part of the widget that is
// really on the screen (a widget scrolled away or covered by its parent's edge is left out); the
// rows of a named list or table shown in its viewport as "<objectName>.row<n>" (n from 0, the
// row's first cell), so that a test can click a row. The
// texts the user reads in the shown named text boxes, labels and tables go to <folder>/texts-<pid>.txt,
// "<objectName> <text, percent-encoded>" one a line (a table's text: its rows, cells parted by a
// tab, rows by a line break). A menu bar's entries are listed by their own
// name and as "<the menu's objectName>.title".
//
// Beside them, <folder>/states-<pid>.txt tells what the user reads and ticks, shown or not, one a
// line: "label <objectName> <text>" for every named label, and
// "action <objectName> <checked 0|1> <text>" for every named entry of a menu bar (a menu's title)
// and of a menu, in menu order. Each file is replaced whole, so a reader never sees half of it.

#include <QAbstractItemView>
#include <algorithm>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGenericPlugin>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QUrl>
#include <QMenu>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

namespace {

class WidgetMapWriter : public QObject {
public:
    explicit WidgetMapWriter(const QString& folder)
        : FFile(QDir(folder).filePath(QStringLiteral("widgets-%1.txt").arg(QCoreApplication::applicationPid()))),
          FTextFile(QDir(folder).filePath(QStringLiteral("texts-%1.txt").arg(QCoreApplication::applicationPid()))),
          FStatesFile(QDir(folder).filePath(QStringLiteral("states-%1.txt").arg(QCoreApplication::applicationPid()))) {
        connect(&FTimer, &QTimer::timeout, this, [this] { write(); });
        FTimer.start(100);
    }

private:
    static QByteArray Line(const QString& name, const QRect& onScreen) {
        return name.toUtf8() + ' ' + QByteArray::number(onScreen.x()) + ' ' + QByteArray::number(onScreen.y()) + ' ' +
               QByteArray::number(onScreen.width()) + ' ' + QByteArray::number(onScreen.height()) + '\n';
    }

    static QString ShownText(const QWidget& widget) {
        if (const auto* box = qobject_cast<const QPlainTextEdit*>(&widget))
            return box->toPlainText();
        if (const auto* line = qobject_cast<const QLineEdit*>(&widget))
            return line->text();
        if (const auto* label = qobject_cast<const QLabel*>(&widget))
            return label->text();
        if (const auto* view = qobject_cast<const QAbstractItemView*>(&widget))
            return TableText(view->model());
        return {};
    }

    static QString TableText(const QAbstractItemModel* model) {
        if (!model)
            return {};
        QStringList rows;
        for (int row = 0; row < std::min(model->rowCount(), 500); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data(Qt::DisplayRole).toString();
            rows << cells.join(QLatin1Char('\t'));
        }
        return rows.join(QLatin1Char('\n'));
    }

    static QByteArray RowLines(const QAbstractItemView& view) {
        QByteArray lines;
        const QWidget* port = view.viewport();
        const QRect inside = port->visibleRegion().boundingRect();
        for (int row = 0; row < std::min(view.model()->rowCount(), 500); ++row) {
            const QRect cell = view.visualRect(view.model()->index(row, 0)).intersected(inside);
            if (!cell.isEmpty())
                lines += Line(view.objectName() + QStringLiteral(".row") + QString::number(row),
                              QRect(port->mapToGlobal(cell.topLeft()), cell.size()));
        }
        return lines;
    }

    static void collect(const QWidget& widget, QByteArray& lines, QByteArray& texts) {
        if (!widget.isVisible())
            return;
        const QRect shown = widget.visibleRegion().boundingRect();
        if (!widget.objectName().isEmpty() && !shown.isEmpty()) {
            lines += Line(widget.objectName(), QRect(widget.mapToGlobal(shown.topLeft()), shown.size()));
            if (const QString text = ShownText(widget); !text.isEmpty())
                texts += widget.objectName().toUtf8() + ' ' + QUrl::toPercentEncoding(text) + '\n';
        }
        if (const auto* view = qobject_cast<const QAbstractItemView*>(&widget); view && view->model() && !shown.isEmpty())
            lines += RowLines(*view);
        // A menu bar's titles are no widgets either; the named ones are listed the same way.
        if (const auto* bar = qobject_cast<const QMenuBar*>(&widget)) {
            for (QAction* action : bar->actions()) {
                const QRect at = bar->actionGeometry(action);
                if (!action->isVisible() || at.isEmpty())
                    continue;
                if (!action->objectName().isEmpty())
                    lines += Line(action->objectName(), QRect(bar->mapToGlobal(at.topLeft()), at.size()));
                if (action->menu() && !action->menu()->objectName().isEmpty())
                    lines += Line(action->menu()->objectName() + QStringLiteral(".title"),
                                  QRect(bar->mapToGlobal(at.topLeft()), at.size()));
            }
        }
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
                collect(*static_cast<const QWidget*>(child), lines, texts);
    }

    static void collectStates(const QWidget& window, QByteArray& lines) {
        for (const QLabel* label : window.findChildren<QLabel*>())
            if (!label->objectName().isEmpty())
                lines += "label " + label->objectName().toUtf8() + ' ' + label->text().toUtf8() + '\n';
        const auto listActions = [&lines](const QWidget& holder) {
            for (const QAction* action : holder.actions())
                if (!action->objectName().isEmpty())
                    lines += "action " + action->objectName().toUtf8() + ' ' + (action->isChecked() ? '1' : '0') + ' ' +
                             action->text().toUtf8() + '\n';
        };
        for (const QMenuBar* bar : window.findChildren<QMenuBar*>())
            listActions(*bar);
        for (const QMenu* menu : window.findChildren<QMenu*>())
            listActions(*menu);
    }

    static void Replace(const QString& name, const QByteArray& content, QByteArray& written) {
        if (content == written)
            return;
        QSaveFile file(name);
        if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit())
            written = content;
    }

    void write() {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        QByteArray lines, texts, states;
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            collect(*window, lines, texts);
            collectStates(*window, states);
        }
        Replace(FFile, lines, FWritten);
        Replace(FTextFile, texts, FTextsWritten);
        Replace(FStatesFile, states, FStatesWritten);
    }

    QString FFile;
    QString FTextFile;
    QString FStatesFile;
    QTimer FTimer;
    QByteArray FWritten;
    QByteArray FTextsWritten;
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
