// The companion programs with a window follow the program's language and wear its look: each is
// started as the main program starts it, on an X server of its own, against a real pipe server
// that plays the main program, with the language files where the main program writes them; its
// window's title is read from the X server as the user's window manager reads it, its colours from
// the screen.

#include "foundation/program_folders.h"
#include "tests/support/x_screen_grab.h"
#include "ui/kit/program_style.h"
#include "tests/support/finished_child_process.h"
#include "tests/support/line_child_process.h"
#include "tests/support/main_program_pipe_end.h"
#include "tests/support/poll_until.h"
#include "tests/support/xvfb_display.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A companion, its command line after the language, what brings its window up once it is
// registered, and its window's title in English and in German.
struct CompanionCase {
    const char* name;
    const char* program;
    const char* clientType;
    int linesAtStart;  // the lines it sends on its own as it registers
    std::vector<std::string> arguments;
    std::vector<QString> showWindow;
    QString changeLanguageKey;  // the key CHANGELANG carries the language under, as the main program writes it
    QString english;
    QString german;
};

void PrintTo(const CompanionCase& companion, std::ostream* out) { *out << companion.name; }

const std::vector<CompanionCase>& Companions() {
    static const std::vector<CompanionCase> cases{
        {"FileViewer", ZR_FILE_VIEWER, "CLIREW", 1, {"-name=\"Zandrex Remote\"", "-rebbranded=0", "-shareclipboard=0"},
         {QStringLiteral(R"({"command":"SHOWAPP"})")}, QStringLiteral("launguage"),
         QStringLiteral("File transfers"), QStringLiteral("Datei\u00fcbertragungen")},
        {"Chat", ZR_CHAT, "CLICHAT", 1, {"-version=4.8.0.1", "-name=\"Zandrex Remote\"", "-id=123456789"},
         {QStringLiteral(R"({"command":"OPENCHATROOM","peer":"987654321","Ctype":"C"})"),
          QStringLiteral(R"({"command":"VIEWCHATROOM","idclient":"987654321"})")},
         QStringLiteral("language"), QStringLiteral("Chat"), QStringLiteral("Unterhaltung")},
        {"Inbox", ZR_INBOX, "INBOX", 2, {"-name=\"Zandrex Remote\"", "-rebbranded=0"}, {}, QStringLiteral("language"),
         QStringLiteral("Invitations"), QStringLiteral("Einladungen")},
    };
    return cases;
}

class CompanionWindowTest : public ::testing::TestWithParam<CompanionCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDisplay.started());
        ASSERT_TRUE(FMain.listening());
        // What the main program writes at start-up: each language file as "Lang" + its name.
        const QString folder = ProgramLanguageFolder();
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* language : {"German", "English"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(ZR_LANGUAGE_SOURCES "/%1.zlf").arg(QLatin1String(language)),
                                    folder + QStringLiteral("Lang") + QLatin1String(language)));
    }
    void TearDown() override { FCompanion.reset(); }

    void start(const std::string& language) {
        const CompanionCase& companion = GetParam();
        std::vector<std::string> command{companion.program, "-language=" + language,
                                         "-pid=" + std::to_string(::getpid())};
        command.insert(command.end(), companion.arguments.begin(), companion.arguments.end());
        FCompanion = std::make_unique<LineChildProcess>(
            command, std::map<std::string, std::string>{{"DISPLAY", FDisplay.name().toStdString()},
                                                        {"QT_QPA_PLATFORM", "xcb"},
                                                        {"ZANDREX_DATA_ROOT", FMain.root().toStdString()}});
        const QStringList registered = FMain.awaitCompanion(companion.linesAtStart, 20s);
        ASSERT_EQ(registered.size(), companion.linesAtStart);
        ASSERT_TRUE(registered.first().contains(QLatin1String(companion.clientType))) << registered.first().toStdString();
        for (const QString& line : companion.showWindow)
            ASSERT_TRUE(FMain.tell(line));
    }

    // Whether a window of the companion shows exactly this title on the X server.
    bool titleShown(const QString& title) const {
        const std::vector<std::string> search{"xdotool", "search", "--name", "^" + title.toStdString() + "$"};
        return PollUntil(
            [&] {
                const FinishedChild run =
                    RunChildToEnd(search, {.environment = {{"DISPLAY", FDisplay.name().toStdString()}}, .timeout = 10s});
                return run.exitCode == 0 && !run.output.empty();
            },
            [] { std::this_thread::sleep_for(100ms); }, 15s);
    }

    // The window of that title: its place on the screen.
    QRect windowGeometry(const QString& title) const {
        const FinishedChild run = RunChildToEnd(
            {"xdotool", "search", "--name", "^" + title.toStdString() + "$", "getwindowgeometry", "--shell"},
            {.environment = {{"DISPLAY", FDisplay.name().toStdString()}}, .timeout = 10s});
        std::map<QString, int> values;
        for (const QString& line : QString::fromStdString(run.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (const int equals = line.indexOf(QLatin1Char('=')); equals > 0)
                values[line.left(equals)] = line.mid(equals + 1).toInt();
        return run.exitCode == 0 ? QRect(values[QStringLiteral("X")], values[QStringLiteral("Y")],
                                         values[QStringLiteral("WIDTH")], values[QStringLiteral("HEIGHT")])
                                 : QRect();
    }

    XvfbDisplay FDisplay{640, 480};
    MainProgramPipeEnd FMain;
    std::unique_ptr<LineChildProcess> FCompanion;
};

TEST_P(CompanionWindowTest, StartedInGermanItsWindowIsInGerman) {
    start("German");
    EXPECT_TRUE(titleShown(GetParam().german));
}

TEST_P(CompanionWindowTest, ToldToChangeToGermanItsWindowTurnsGerman) {
    start("English");
    ASSERT_TRUE(titleShown(GetParam().english));
    ASSERT_TRUE(FMain.tell(QStringLiteral(R"({"command":"CHANGELANG","%1":"German"})").arg(GetParam().changeLanguageKey)));
    EXPECT_TRUE(titleShown(GetParam().german));
}

// The bare X server offers no palette of its own, a light one: the window's margin is drawn in
// the program's light window colour, not in the toolkit's default grey.
TEST_P(CompanionWindowTest, ItsWindowIsDrawnInTheProgramsLook) {
    start("English");
    ASSERT_TRUE(titleShown(GetParam().english));
    const QRect window = windowGeometry(GetParam().english);
    ASSERT_FALSE(window.isEmpty());
    const QColor expected = ProgramPalette(false).color(QPalette::Window);
    const QPoint margin = window.bottomLeft() + QPoint(3, -3);
    QColor seen;
    EXPECT_TRUE(PollUntil(
        [&] {
            const QImage screen = GrabXScreen(FDisplay.name());
            seen = screen.rect().contains(margin) ? screen.pixelColor(margin) : QColor();
            return seen == expected;
        },
        [] { std::this_thread::sleep_for(100ms); }, 15s))
        << seen.name().toStdString() << " instead of " << expected.name().toStdString();
}

// The language name comes from outside and becomes part of a path: only the program's own
// languages are read, so a file the folder holds under another name stays unread.
TEST_P(CompanionWindowTest, ANameNotOfTheProgramsLanguagesReadsNoFile) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZR_LANGUAGE_SOURCES "/German.zlf"),
                            ProgramLanguageFolder() + QStringLiteral("LangKlingon")));
    start("Klingon");
    EXPECT_TRUE(titleShown(GetParam().english));
}

INSTANTIATE_TEST_SUITE_P(Companions, CompanionWindowTest, ::testing::ValuesIn(Companions()),
                         [](const ::testing::TestParamInfo<CompanionCase>& info) { return std::string(info.param.name); });

}  // namespace
