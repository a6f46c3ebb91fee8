// A file manager's drag, for the end-to-end tests: a small window at the position given whose
// press starts a drag of the files named on the command line (their URLs, as a file manager
// offers them), so that xdotool's press, moves and release carry them over X's drag protocol to
// whatever window lies under the release.
//
//   zr_file_drag_source <x> <y> <file>...
//
// Prints "shown" once the window is mapped, then one line per drag once it ended: "dropped" or
// "ignored", as the target's toolkit reported it (the effect is what a test reads).

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class FileDragSource : public QWidget {
public:
    explicit FileDragSource(QList<QUrl> files)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint),
          FFiles(std::move(files)) {
        setStyleSheet(QStringLiteral("background: #20a040;"));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        auto* data = new QMimeData;
        data->setUrls(FFiles);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        std::printf("%s\n", done == Qt::IgnoreAction ? "ignored" : "dropped");
        std::fflush(stdout);
    }

private:
    QList<QUrl> FFiles;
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
    QTimer::singleShot(0, &source, [] {
        std::printf("shown\n");
        std::fflush(stdout);
    });
    return app.exec();
}
