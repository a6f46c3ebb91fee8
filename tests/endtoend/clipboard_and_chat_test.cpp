// The clipboard and the chat between two installations, each on a display of its own, with the
// programs the installations really start (the desktop viewer, the file-transfer viewer, the
// chat): a text copied with xclip on one display is what a paste on the other display gets, both
// ways, while the clipboard is shared, and never while the host does not share it; a message typed
// into one side's chat window is read off the other side's chat window, both ways.

#include "tests/endtoend/two_installations.h"
#include "tests/support/finished_child_process.h"
#include "tests/support/line_child_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class ClipboardAndChat : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Service = new LocalServiceProgram(qEnvironmentVariable("ZR_BUILD_BIN")); }
    static void TearDownTestSuite() {
        delete Service;
        Service = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(Service->started());
        Pair = std::make_unique<TwoInstallations>(qEnvironmentVariable("ZR_BUILD_BIN"), *Service);
        ASSERT_EQ(Pair->start(HostSettings()), "");
        ASSERT_TRUE(Pair->paintHostScreen());
        ASSERT_TRUE(Pair->connectFromController(Pair->hostId(), Pair->hostPassword()));
        ASSERT_TRUE(TwoInstallations::waitUntil([&] { return Pair->controllerShowsHostColour(); }, 90s));
    }
    void TearDown() override {
        if (HasFailure() && Pair) {
            Pair->controller().screen().save(QStringLiteral("clipboard_chat_controller_%1.png").arg(::getpid()));
            Pair->host().screen().save(QStringLiteral("clipboard_chat_host_%1.png").arg(::getpid()));
            std::printf("controller log:\n%s\n", qPrintable(Pair->controller().programLog().right(8000)));
            std::printf("host log:\n%s\n", qPrintable(Pair->host().programLog().right(8000)));
        }
        Copiers.clear();  // each ended by its id
        Pair.reset();
    }
    virtual TwoInstallations::Settings HostSettings() const { return {}; }

    // The user of that side copies `text` in another program: xclip holds the selection until
    // another program takes it.
    void Copy(Installation& side, const QString& text) {
        const QString file = QDir(side.dataRoot()).filePath(QStringLiteral("copied-%1.txt").arg(Copiers.size()));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        out.close();
        Copiers.push_back(std::make_unique<LineChildProcess>(
            std::vector<std::string>{"/usr/bin/xclip", "-quiet", "-selection", "clipboard", "-i", file.toStdString()},
            std::map<std::string, std::string>{{"DISPLAY", side.display().toStdString()}}));
        // Copied once a paste on that side gets it.
        ASSERT_TRUE(TwoInstallations::waitUntil([&] { return Pasted(side) == text; }, 10s));
    }
    // The user of that side copies files in a file manager: their list as text/uri-list.
    void CopyFiles(Installation& side, const QStringList& files) {
        QByteArray list;
        for (const QString& file : files)
            list += QUrl::fromLocalFile(file).toEncoded() + "\r\n";
        const QString listFile = QDir(side.dataRoot()).filePath(QStringLiteral("copied-%1.uris").arg(Copiers.size()));
        QFile out(listFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(list);
        out.close();
        Copiers.push_back(std::make_unique<LineChildProcess>(
            std::vector<std::string>{"/usr/bin/xclip", "-quiet", "-selection", "clipboard", "-t", "text/uri-list", "-i",
                                     listFile.toStdString()},
            std::map<std::string, std::string>{{"DISPLAY", side.display().toStdString()}}));
        ASSERT_TRUE(TwoInstallations::waitUntil([&] { return Pasted(side, "text/uri-list") == QString::fromUtf8(list); }, 10s));
    }
    // What a paste in any program of that side's display gets now, in `target`'s form.
    static QString Pasted(const Installation& side, const char* target = nullptr) {
        std::vector<std::string> command{"xclip", "-o", "-selection", "clipboard"};
        if (target)
            command.insert(command.end(), {"-t", target});
        const FinishedChild run =
            RunChildToEnd(command, {.environment = {{"DISPLAY", side.display().toStdString()}}, .timeout = 10s});
        return run.exitCode == 0 ? QString::fromStdString(run.output) : QString();
    }
    // The local files a paste of that side's clipboard gives a file manager, by name.
    static std::map<QString, QByteArray> PastedFiles(const Installation& side) {
        std::map<QString, QByteArray> files;
        for (const QString& line : Pasted(side, "text/uri-list").split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
            const QUrl url(line.trimmed());
            QFile file(url.toLocalFile());
            if (url.isLocalFile() && file.open(QIODevice::ReadOnly))
                files[QFileInfo(file).fileName()] = file.readAll();
        }
        return files;
    }
    // Whether that side's file-transfer window lists the file as ended whole, in that direction.
    static bool TransferShown(const Installation& side, const QString& name, const char* direction) {
        for (const QString& table : side.shownTexts(QStringLiteral("TransferTable")))
            for (const QString& row : table.split(QLatin1Char('\n'))) {
                const QStringList cells = row.split(QLatin1Char('\t'));
                if (cells.size() >= 6 && cells[0] == name && cells[2] == QLatin1String(direction) &&
                    cells[4] == QLatin1String("100") && cells[5] == QLatin1String("Completed"))
                    return true;
            }
        return false;
    }
    // Files of `bytes` each, with contents no two share, in a folder of that side's user.
    static std::map<QString, QByteArray> MakeFiles(Installation& side, const QString& folder, const QStringList& names,
                                                   qsizetype bytes) {
        std::map<QString, QByteArray> made;
        QDir(side.dataRoot()).mkpath(folder);
        for (const QString& name : names) {
            QByteArray content;
            content.reserve(bytes);
            for (qsizetype i = 0; i < bytes; ++i)
                content.append(char((i * 131 + name.size() * 7 + made.size() * 17 + (i >> 9)) & 0xff));
            QFile out(QDir(side.dataRoot()).filePath(folder + QLatin1Char('/') + name));
            if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
                return {};
            made[name] = content;
        }
        return made;
    }

    // The user of that side types `text` into its chat window's entry line and sends it.
    static bool TypeIntoChat(Installation& side, const QString& text) {
        std::optional<Installation::ShownWindow> chat;
        const bool shown = TwoInstallations::waitUntil(
            [&] {
                for (const Installation::ShownWindow& window : side.shownWindows())
                    if (window.titled(QStringLiteral("Chat")))
                        chat = window;
                return chat.has_value() && side.shownWidget(QStringLiteral("EntryLine")).has_value();
            },
            60s);
        if (!shown || !side.focus(*chat) || !side.clickWidget(QStringLiteral("EntryLine")) || !side.type(text))
            return false;
        // The entry line holds what was typed before it is sent; once sent, the room shows it.
        const auto entryHolds = [&] { return side.shownTexts(QStringLiteral("EntryLine")).contains(text); };
        if (!TwoInstallations::waitUntil(entryHolds, 10s)) {
            ADD_FAILURE() << "the entry line shows: " << side.shownTexts(QStringLiteral("EntryLine")).join('|').toStdString();
            return false;
        }
        return side.press(QStringLiteral("Return")) &&
               TwoInstallations::waitUntil([&] { return ChatShows(side, text); }, 10s);
    }
    // Whether that side's chat window shows `text` in its conversation.
    static bool ChatShows(const Installation& side, const QString& text) {
        for (const QString& shown : side.shownTexts(QStringLiteral("Conversation")))
            if (shown.contains(text))
                return true;
        return false;
    }

    static LocalServiceProgram* Service;
    std::unique_ptr<TwoInstallations> Pair;
    std::vector<std::unique_ptr<LineChildProcess>> Copiers;
};

LocalServiceProgram* ClipboardAndChat::Service = nullptr;

TEST_F(ClipboardAndChat, TextCopiedOnEitherSideIsPastedOnTheOther) {
    const QString fromHost = QStringLiteral("from the host: Gr\u00fc\u00dfe \u20ac / \"quoted\"\nsecond line");
    ASSERT_NO_FATAL_FAILURE(Copy(Pair->host(), fromHost));
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return Pasted(Pair->controller()) == fromHost; }, 60s))
        << Pasted(Pair->controller()).toStdString();

    const QString fromController = QStringLiteral("from the controller \u00e4\u00f6\u00fc");
    ASSERT_NO_FATAL_FAILURE(Copy(Pair->controller(), fromController));
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return Pasted(Pair->host()) == fromController; }, 60s))
        << Pasted(Pair->host()).toStdString();
    // Nothing came back to where it was copied.
    EXPECT_EQ(Pasted(Pair->controller()), fromController);
}

// Files copied in a file manager on one side are files on the other side's clipboard, with the
// same bytes, both ways; the paste never points at the other side's own paths.
TEST_F(ClipboardAndChat, FilesCopiedOnEitherSideArePastedOnTheOtherWithTheirBytes) {
    struct Case {
        const char* from;
        QStringList names;
        qsizetype bytes;
    };
    for (const Case& c : {Case{"host", {QStringLiteral("report 1.bin"), QStringLiteral("\u00e4pfel.txt")}, 300 * 1024},
                          Case{"controller", {QStringLiteral("notes.txt")}, 70 * 1024 + 3}}) {
        const bool fromHost = QLatin1String(c.from) == QLatin1String("host");
        Installation& source = fromHost ? Pair->host() : Pair->controller();
        Installation& target = fromHost ? Pair->controller() : Pair->host();
        const QString folder = QStringLiteral("copied-files-from-") + QLatin1String(c.from);
        const std::map<QString, QByteArray> made = MakeFiles(source, folder, c.names, c.bytes);
        ASSERT_EQ(made.size(), std::size_t(c.names.size()));
        QStringList paths;
        for (const auto& [name, bytes] : made)
            paths << QDir(source.dataRoot()).filePath(folder + QLatin1Char('/') + name);
        ASSERT_NO_FATAL_FAILURE(CopyFiles(source, paths));
        EXPECT_TRUE(TwoInstallations::waitUntil([&] { return PastedFiles(target) == made; }, 90s))
            << c.from << ": " << Pasted(target, "text/uri-list").toStdString();
        for (const QString& line : Pasted(target, "text/uri-list").split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
            EXPECT_FALSE(QUrl(line.trimmed()).toLocalFile().startsWith(source.dataRoot())) << line.toStdString();
        // The receiving side's user saw each file arrive in its file-transfer window.
        for (const auto& [name, bytes] : made)
            EXPECT_TRUE(TwoInstallations::waitUntil([&, &name = name] { return TransferShown(target, name, "Received"); }, 30s))
                << c.from << " " << name.toStdString() << ": " << target.shownTexts(QStringLiteral("TransferTable")).join('|').toStdString();
    }
}

TEST_F(ClipboardAndChat, AMessageTypedIntoOneChatWindowAppearsInTheOther) {
    // The controller's user opens the chat from the viewer's menu.
    ASSERT_TRUE(Pair->controller().clickWidget(QStringLiteral("MenuChatTitle")));
    ASSERT_TRUE(Pair->controller().clickWidget(QStringLiteral("MenuOpenChat")));
    const QString question = QStringLiteral("hello host, can you see me?");
    ASSERT_TRUE(TypeIntoChat(Pair->controller(), question));
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return ChatShows(Pair->host(), question); }, 60s));

    const QString answer = QStringLiteral("yes, controller");
    ASSERT_TRUE(TypeIntoChat(Pair->host(), answer));
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return ChatShows(Pair->controller(), answer); }, 60s));
    EXPECT_TRUE(ChatShows(Pair->controller(), question)) << "the controller's own message stays in its room";
}

// The host's user does not share the clipboard: nothing copied on either side reaches the other.
class ClipboardNotShared : public ClipboardAndChat {
protected:
    TwoInstallations::Settings HostSettings() const override {
        return {{QStringLiteral("NotShareClipboardd"), QStringLiteral("1")}};
    }
};

TEST_F(ClipboardNotShared, NothingCopiedPassesEitherWay) {
    const QString fromHost = QStringLiteral("kept on the host");
    const QString fromController = QStringLiteral("kept on the controller");
    ASSERT_NO_FATAL_FAILURE(Copy(Pair->host(), fromHost));
    ASSERT_NO_FATAL_FAILURE(Copy(Pair->controller(), fromController));
    // A copy that passed would be there within seconds (the shared case's own waits are far shorter
    // than this on an idle machine); nothing is waited for beyond that.
    EXPECT_FALSE(TwoInstallations::waitUntil(
        [&] { return Pasted(Pair->host()) != fromHost || Pasted(Pair->controller()) != fromController; }, 15s))
        << "host: " << Pasted(Pair->host()).toStdString() << " controller: " << Pasted(Pair->controller()).toStdString();
}

}  // namespace
