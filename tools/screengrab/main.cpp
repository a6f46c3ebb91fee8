// Saves a picture of the whole X screen named by DISPLAY as a PNG file: `make run` shows with it
// what the program put on a virtual display when the machine has none of its own.
//   ZandrexScreenGrab <file.png>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ZandrexScreenGrab <file.png>\n");
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "ZandrexScreenGrab: the screen could not be saved to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
