// The gallery of every screen (make screenshots): on an X server of its own with one screen of the
// given size, the program's window in the given language walks every screen; each is saved as
// <folder>/<screen>_<size>_<language>.png, a picture of the whole screen as a user would see it,
// and what the checks found on it goes to <folder>/problems_<size>_<language>.txt. Then
// <folder>/index.html is written again from every picture in the folder: one row per screen, one
// column per size and language, the problems under each picture.
//
//   ZandrexScreenGallery <folder> <width>x<height> <language>
//   ZandrexScreenGallery --languages        the languages the program carries, one a line
//   ZandrexScreenGallery --keys             every key the walk asks of a language file, as an INI
//                                           text in UTF-8 with the program's own texts as values

#include "foundation/ini_escape.h"
#include "foundation/language_lookup.h"
#include "tests/support/xvfb_display.h"
#include "tests/ui/gallery/screen_checks.h"
#include "tests/ui/gallery/screen_walk.h"
#include "ui/kit/program_style.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QString Html(const QString& Text) { return Text.toHtmlEscaped(); }

// "main-home_1024x768_English.png" -> {"main-home", "1024x768_English"}.
bool SplitPicture(const QString& File, QString& Screen, QString& Column) {
    const QStringList parts = QFileInfo(File).completeBaseName().split(QLatin1Char('_'));
    if (parts.size() != 3)
        return false;
    Screen = parts[0];
    Column = parts[1] + QLatin1Char('_') + parts[2];
    return true;
}

// Screen -> problems, read back from one run's problems file.
QMap<QString, QStringList> ReadProblems(const QDir& Folder, const QString& Column) {
    QMap<QString, QStringList> problems;
    QFile file(Folder.filePath(QStringLiteral("problems_") + Column + QStringLiteral(".txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return problems;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        problems[line.section(QLatin1Char('\t'), 0, 0)] << line.section(QLatin1Char('\t'), 1);
    }
    return problems;
}

void WriteIndex(const QDir& Folder) {
    QMap<QString, QMap<QString, QString>> pictures;  // screen -> column -> file
    QStringList columns;
    for (const QString& file : Folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        QString screen, column;
        if (!SplitPicture(file, screen, column))
            continue;
        pictures[screen][column] = file;
        if (!columns.contains(column))
            columns << column;
    }
    std::sort(columns.begin(), columns.end(), [](const QString& a, const QString& b) {
        const int wa = a.section(QLatin1Char('x'), 0, 0).toInt(), wb = b.section(QLatin1Char('x'), 0, 0).toInt();
        return wa != wb ? wa < wb : a < b;
    });
    QMap<QString, QMap<QString, QStringList>> problems;  // column -> screen -> problems
    for (const QString& column : columns)
        problems[column] = ReadProblems(Folder, column);

    QFile file(Folder.filePath(QStringLiteral("index.html")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QTextStream out(&file);
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Zandrex Remote: every screen</title>\n"
           "<style>body{font-family:sans-serif;margin:12px} table{border-collapse:collapse} "
           "td,th{border:1px solid #ccc;padding:6px;vertical-align:top} img{width:420px;display:block} "
           "ul{color:#b00;font-size:12px;max-width:420px;padding-left:16px} .ok{color:#080;font-size:12px}</style>"
           "</head><body>\n<h1>Every screen, side by side</h1>\n<p>Made by <code>make screenshots</code>; "
           "a picture opens at full size when clicked. Under each, what the checks found.</p>\n<table><tr><th>screen</th>";
    for (const QString& column : columns)
        out << "<th>" << Html(QString(column).replace(QLatin1Char('_'), QLatin1Char(' '))) << "</th>";
    out << "</tr>\n";
    for (auto screen = pictures.cbegin(); screen != pictures.cend(); ++screen) {
        out << "<tr><th>" << Html(screen.key()) << "</th>";
        for (const QString& column : columns) {
            out << "<td>";
            if (const QString picture = screen.value().value(column); !picture.isEmpty()) {
                out << "<a href=\"" << Html(picture) << "\"><img src=\"" << Html(picture) << "\" alt=\"" << Html(picture) << "\"></a>";
                const QStringList found = problems[column].value(screen.key());
                if (found.isEmpty())
                    out << "<div class=\"ok\">no problem found</div>";
                else {
                    out << "<ul>";
                    for (const QString& problem : found)
                        out << "<li>" << Html(problem) << "</li>";
                    out << "</ul>";
                }
            }
            out << "</td>";
        }
        out << "</tr>\n";
    }
    out << "</table></body></html>\n";
}

int Usage() {
    std::fputs("usage: ZandrexScreenGallery <folder> <width>x<height> <language> | --languages | --keys\n", stderr);
    return 2;
}

bool StartDisplay(XvfbDisplay& Display) {
    if (!Display.started()) {
        std::fputs("Xvfb did not start\n", stderr);
        return false;
    }
    ::setenv("DISPLAY", Display.name().toLocal8Bit().constData(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}

// The keys in the order first asked, per section; a key asked with an empty text is not listed.
// The walk runs in a language no file holds, so that every text asked is the program's own (a
// dialog's title line copies its translated title) and every form is translated.
int ListKeys(int argc, char** argv) {
    const QString language = QStringLiteral("Untranslated");
    XvfbDisplay display(1024, 768);
    if (!StartDisplay(display))
        return 1;
    QStringList sections;
    QMap<QString, QStringList> keys;
    QMap<QString, QString> texts;  // section + '\n' + key -> text
    {
        QApplication app(argc, argv);
        ApplyProgramStyle(app);
        LF_SetLookupRecorder([&](const QString& Section, const QString& Key, const QString& Default) {
            if (Key.isEmpty() || Default.isEmpty() || texts.contains(Section + QLatin1Char('\n') + Key))
                return;
            if (!sections.contains(Section))
                sections << Section;
            keys[Section] << Key;
            texts.insert(Section + QLatin1Char('\n') + Key, Default);
        });
        ScreenWalk walk;
        if (const QString problem = walk.Start(language); !problem.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(problem));
            return 1;
        }
        walk.Walk([](const QString&, QWidget&) {});
        LF_SetLookupRecorder(nullptr);
    }
    for (const QString& section : sections) {
        std::printf("[%s]\n", qPrintable(section));
        for (const QString& key : keys[section])
            std::printf("%s=%s\n", qPrintable(key),
                        qPrintable(IniEscape(texts[section + QLatin1Char('\n') + key]).replace(QLatin1Char('\n'), QStringLiteral("\\n"))));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && QByteArray(argv[1]) == "--languages") {
        for (const QString& language : ScreenWalk::Languages())
            std::printf("%s\n", qPrintable(language));
        return 0;
    }
    if (argc == 2 && QByteArray(argv[1]) == "--keys")
        return ListKeys(argc, argv);
    if (argc != 4)
        return Usage();
    const QString size = QString::fromLocal8Bit(argv[2]);
    const int width = size.section(QLatin1Char('x'), 0, 0).toInt(), height = size.section(QLatin1Char('x'), 1, 1).toInt();
    if (width <= 0 || height <= 0)
        return Usage();
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString language = QString::fromLocal8Bit(argv[3]);
    if (!QDir().mkpath(folder.path()))
        return Usage();

    XvfbDisplay display(width, height);
    if (!StartDisplay(display))
        return 1;
    int failed = 0;
    {
        QApplication app(argc, argv);
        ApplyProgramStyle(app);  // as the program looks
        ScreenWalk walk;
        if (const QString problem = walk.Start(language); !problem.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(problem));
            return 1;
        }
        const QString column = size + QLatin1Char('_') + language;
        QFile problems(folder.filePath(QStringLiteral("problems_") + column + QStringLiteral(".txt")));
        if (!problems.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            return 1;
        QTextStream out(&problems);
        walk.Walk([&](const QString& screen, QWidget& window) {
            const QString file = folder.filePath(screen + QLatin1Char('_') + column + QStringLiteral(".png"));
            if (!QGuiApplication::primaryScreen()->grabWindow(0).save(file)) {
                std::fprintf(stderr, "could not save %s\n", qPrintable(file));
                ++failed;
            }
            for (const QString& problem : ScreenProblems(window))
                out << screen << '\t' << problem << '\n';
            out.flush();
        });
    }
    WriteIndex(folder);
    std::printf("%s: %s\n", qPrintable(size + QLatin1Char(' ') + language), qPrintable(folder.filePath(QStringLiteral("index.html"))));
    return failed ? 1 : 0;
}
