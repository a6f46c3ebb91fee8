// The chat's window in this process, offscreen, linked to a real pipe server that plays the main
// program: rooms and messages read from the window, the user's typing reaching the pipe.

#include "apps/chat/chat_program.h"
#include "apps/companion/companion_language.h"
#include "foundation/program_folders.h"
#include "foundation/pipe_json.h"
#include "tests/support/main_program_pipe_end.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/qt_pump_until.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString kOwn = QStringLiteral("123456789");
const QString kPeer = QStringLiteral("987654321");

class ChatWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FMain.listening());
        FProgram = std::make_unique<ChatProgram>(
            CompanionCommandLines::parse({QStringLiteral("ZandrexRemote"), QStringLiteral("-version=4.8.0.1"),
                                          QStringLiteral("-pid=%1").arg(::getpid()), QStringLiteral("-name=\"Zandrex Remote\""),
                                          QStringLiteral("-id=") + kOwn, QStringLiteral("-language=English")}),
            ChatProgramParts{.ended = [this] { FEnded = true; }});
        ASSERT_TRUE(FProgram->start(::getpid()));
        ASSERT_EQ(FMain.awaitCompanion(1), QStringList{QStringLiteral(R"({"command":"WHOIAM","clienttype":"CLICHAT"})")});
    }
    void TearDown() override { FProgram.reset(); }

    void tell(const QString& line) { ASSERT_TRUE(FMain.tell(line)); }
    void fromPeer(const QString& text) {
        PipeJson::Object body = PipeJson::Object::object();
        PipeJson::setText(body, "time", QStringLiteral("10:00"));
        PipeJson::setText(body, "text", text);
        PipeJson::setText(body, "SenderPeer", kPeer);
        PipeJson::setText(body, "receiverPeer", kOwn);
        PipeJson::Object line = PipeJson::command(QStringLiteral("RECEIVECHATMSG"));
        line["msgtopeer"] = std::move(body);
        tell(PipeJson::write(line));
    }

    QTabWidget* tabs() { return FProgram->window().findChild<QTabWidget*>(QStringLiteral("ChatRooms")); }
    QWidget* room(const QString& peer) { return FProgram->window().findChild<QWidget*>(QStringLiteral("Room_") + peer); }
    QString conversation(const QString& peer) {
        QWidget* page = room(peer);
        return page ? page->findChild<QPlainTextEdit*>(QStringLiteral("Conversation"))->toPlainText() : QString();
    }
    QString tabTitle(const QString& peer) { return room(peer) ? tabs()->tabText(tabs()->indexOf(room(peer))) : QString(); }
    bool pumpUntil(const std::function<bool()>& done) { return PumpQtUntil(done, 10s); }

    MainProgramPipeEnd FMain;
    std::unique_ptr<ChatProgram> FProgram;
    bool FEnded = false;
};

TEST_F(ChatWindowTest, ARoomShowsThePeersMessagesAndSendsWhatTheUserTypes) {
    tell(QStringLiteral(R"({"command":"OPENCHATROOM","peer":"987654321","Ctype":"C"})"));
    ASSERT_TRUE(pumpUntil([&] { return room(kPeer) != nullptr; }));
    EXPECT_EQ(tabTitle(kPeer), QStringLiteral("987 654 321"));
    EXPECT_FALSE(FProgram->window().isVisible()) << "a room opens quietly";

    fromPeer(QStringLiteral("Hello from the controller"));
    ASSERT_TRUE(pumpUntil([&] { return conversation(kPeer).contains(QStringLiteral("Hello from the controller")); }));
    EXPECT_TRUE(FProgram->window().isVisible()) << "a message brings its room up";
    EXPECT_EQ(conversation(kPeer), QStringLiteral("[10:00] 987 654 321: Hello from the controller"));

    QLineEdit* entry = room(kPeer)->findChild<QLineEdit*>(QStringLiteral("EntryLine"));
    entry->setText(QStringLiteral("Hello back \u00e4"));
    room(kPeer)->findChild<QPushButton*>(QStringLiteral("SendButton"))->click();
    const PipeJsonReader sent(FMain.lineAfter(1));
    EXPECT_EQ(sent.textOr("$.command"), QStringLiteral("SENDCHATMSG"));
    EXPECT_EQ(sent.textOr("$.msgtopeer.text"), QStringLiteral("Hello back \u00e4"));
    EXPECT_EQ(sent.textOr("$.msgtopeer.receiverPeer"), kPeer);
    EXPECT_EQ(sent.textOr("$.msgtopeer.SenderPeer"), kOwn);
    EXPECT_EQ(sent.textOr("$.msgtopeer.chatRoomInfo.type"), QStringLiteral("C"));
    EXPECT_TRUE(entry->text().isEmpty());
    EXPECT_TRUE(conversation(kPeer).endsWith(QStringLiteral(": Hello back \u00e4")));
}

TEST_F(ChatWindowTest, UnseenMessagesMarkTheirRoomUntilItIsViewed) {
    const QString other = QStringLiteral("555666777");
    tell(QStringLiteral(R"({"command":"OPENCHATROOM","peer":"987654321","Ctype":"C"})"));
    tell(QStringLiteral(R"({"command":"OPENCHATROOM","peer":"555666777","Ctype":"C"})"));
    tell(QStringLiteral(R"({"command":"VIEWCHATROOM","idclient":"555666777"})"));
    ASSERT_TRUE(pumpUntil([&] { return FProgram->window().isVisible() && tabs()->currentWidget() == room(other); }));
    fromPeer(QStringLiteral("one"));
    fromPeer(QStringLiteral("two"));
    ASSERT_TRUE(pumpUntil([&] { return tabTitle(kPeer) == QStringLiteral("987 654 321 (2)"); })) << tabTitle(kPeer).toStdString();
    EXPECT_EQ(tabTitle(other), QStringLiteral("555 666 777"));
    tell(QStringLiteral(R"({"command":"VIEWCHATROOM","idclient":"987654321"})"));
    ASSERT_TRUE(pumpUntil([&] { return tabTitle(kPeer) == QStringLiteral("987 654 321"); }));
    EXPECT_EQ(tabs()->currentWidget(), room(kPeer));
}

// A change of language redraws what the window wrote itself, the conversation's "Me" included,
// from the language file the main program wrote.
TEST_F(ChatWindowTest, AChangeOfLanguageRedrawsTheWindowAndItsConversation) {
    ASSERT_TRUE(QDir().mkpath(ProgramLanguageFolder()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZR_LANGUAGE_SOURCES "/German.zlf"), ProgramLanguageFolder() + QStringLiteral("LangGerman")));
    tell(QStringLiteral(R"({"command":"OPENCHATROOM","peer":"987654321","Ctype":"C"})"));
    fromPeer(QStringLiteral("Hallo"));
    ASSERT_TRUE(pumpUntil([&] { return conversation(kPeer).contains(QStringLiteral("Hallo")); }));
    room(kPeer)->findChild<QLineEdit*>(QStringLiteral("EntryLine"))->setText(QStringLiteral("Hello back"));
    room(kPeer)->findChild<QPushButton*>(QStringLiteral("SendButton"))->click();
    ASSERT_TRUE(conversation(kPeer).contains(QStringLiteral("Me: Hello back")));

    tell(QStringLiteral(R"({"command":"CHANGELANG","language":"German"})"));
    const bool redrawn = pumpUntil([&] { return FProgram->window().windowTitle() == QStringLiteral("Unterhaltung"); });
    EXPECT_TRUE(redrawn) << FProgram->window().windowTitle().toStdString();
    EXPECT_EQ(room(kPeer)->findChild<QPushButton*>(QStringLiteral("SendButton"))->text(), QStringLiteral("Senden"));
    EXPECT_TRUE(conversation(kPeer).endsWith(QStringLiteral("Ich: Hello back"))) << conversation(kPeer).toStdString();
    EXPECT_TRUE(conversation(kPeer).startsWith(QStringLiteral("[10:00] 987 654 321: Hallo")));
    LoadCompanionLanguage(QString());  // the other tests read the English texts
}

TEST_F(ChatWindowTest, ClosedRoomsGoHostileLinesChangeNothingAndThePipesEndEndsTheChat) {
    tell(QStringLiteral(R"({"command":"OPENCHATROOM","peer":"987654321","Ctype":"H"})"));
    for (const char* line : {"{", R"({"command":"OPENCHATROOM","peer":"1","Ctype":"Z"})",
                             R"({"command":"RECEIVECHATMSG","msgtopeer":{"text":"no sender"}})", R"({"command":[1,2]})"})
        tell(QString::fromUtf8(line));
    tell(QStringLiteral(R"({"command":"OPENCHATROOM","peer":"555666777","Ctype":"C"})"));
    ASSERT_TRUE(pumpUntil([&] { return tabs()->count() == 2; }));
    tell(QStringLiteral(R"({"command":"CLOSECHATROOM","peer":"987654321"})"));
    ASSERT_TRUE(pumpUntil([&] { return tabs()->count() == 1 && !FProgram->rooms().room(kPeer); }));
    EXPECT_NE(room(QStringLiteral("555666777")), nullptr);
    FMain.close();
    EXPECT_TRUE(pumpUntil([&] { return FEnded; }));
}

}  // namespace
