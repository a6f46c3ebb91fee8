// A file manager's drag, for the end-to-end tests: a small window at the position given whose
// press starts a drag of the files named on the command line (their URLs, as a file manager
// offers them), so that xdotool's press, moves and release carry them over X's drag protocol to
// whatever window lies under the release.
//
//   zr_file_drag_source <x> <y> <file>...
//
// Prints "shown" once the window is on the screen (its first paint: a press before it would find
// no window there). For each drag: "dragging" once the drag has begun
// (the pointer is the drag's from then on, and a move before it is no part of it); "accepted" or
// "refused" each time the window under the pointer says whether it takes the files there; and once
// the drag ended, "dropped" or "ignored", as the target's toolkit reported it (the effect is what a
// test reads). A test that moves on only after each of these lines drags the same way however
// slowly the two programs run.

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <utility>

namespace {

class FileDragSource : public QWidget {
public:
    explicit FileDragSource(QList<QUrl> files)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint),
          FFiles(std::move(files)) {
        setStyleSheet(QStringLiteral("background: #20a040;"));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (!std::exchange(FShown, true))
            Say("shown");
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        auto* data = new QMimeData;
        data->setUrls(FFiles);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        QObject::connect(drag, &QDrag::actionChanged, drag, [](Qt::DropAction action) {
            Say(action == Qt::IgnoreAction ? "refused" : "accepted");
        });
        // Runs inside the drag's own loop, so once the drag holds the pointer.
        QTimer::singleShot(0, drag, [] { Say("dragging"); });
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        Say(done == Qt::IgnoreAction ? "ignored" : "dropped");
    }

private:
    static void Say(const char* line) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    }

    QList<QUrl> FFiles;
    bool FShown = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4)
        return 2;
    QList<QUrl> files;
    for (qsizetype i = 3; i < arguments.size(); ++i)
        files << QUrl::fromLocalFile(arguments[i]);
    FileDragSource source(files);
    source.setGeometry(arguments[1].toInt(), arguments[2].toInt(), 80, 80);
    source.show();
    source.raise();
    return app.exec();
}
