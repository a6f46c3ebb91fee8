// The scheme-handler registration read back by the desktop's own tool (xdg-mime) below temporary
// XDG roots; a user who is not an administrator leaves nothing behind and nothing in the log.

#include "companions/console/url_protocol_registration.h"
#include "tests/support/file_helpers.h"
#include "tests/support/finished_child_process.h"
#include "tests/support/program_log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class UrlProtocolRegistrationTest : public ::testing::Test {
protected:
    UrlProtocolRegistration registration(bool administrator) const {
        return {.programPath = QStringLiteral("/opt/Zandrex Remote/ZandrexRemote"),
                .applicationsFolder = root.filePath("data/applications"),
                .mimeAppsFolder = root.filePath("config"),
                .isAdministrator = [administrator] { return administrator; }};
    }
    QString queryDefault() const {
        ChildRunOptions options{.environment = {{"XDG_DATA_DIRS", root.filePath("data").toStdString()},
                                                {"XDG_CONFIG_DIRS", root.filePath("config").toStdString()},
                                                {"XDG_DATA_HOME", root.filePath("home/data").toStdString()},
                                                {"XDG_CONFIG_HOME", root.filePath("home/config").toStdString()},
                                                {"HOME", root.filePath("home").toStdString()}}};
        // No desktop of its own: the tool reads the lists as every desktop's fallback does.
        for (const char* desktop : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
            options.environment[desktop] = "";
        const FinishedChild query = RunChildToEnd("xdg-mime", {"query", "default", "x-scheme-handler/zandrexremote"}, options);
        return QString::fromStdString(query.output).trimmed();
    }

    QTemporaryDir root;
};

TEST_F(UrlProtocolRegistrationTest, TheDesktopAnswersWithOurEntryAndOtherDefaultsStay) {
    ASSERT_TRUE(QDir().mkpath(root.filePath("config")));
    WriteWholeFile(root.filePath("config/mimeapps.list"),
                   "[Added Associations]\ntext/plain=editor.desktop;\n[Default Applications]\ntext/html=browser.desktop\n"
                   "x-scheme-handler/zandrexremote=old.desktop\n");
    SetRegistryKeyForHookExecution(registration(true));
    SetRegistryKeyForHookExecution(registration(true));  // again at the next start: nothing doubles

    EXPECT_EQ(queryDefault(), QStringLiteral("zandrexremote.desktop"));
    EXPECT_EQ(QString::fromUtf8(ReadWholeFile(root.filePath("config/mimeapps.list"))),
              "[Added Associations]\ntext/plain=editor.desktop;\n[Default Applications]\ntext/html=browser.desktop\n"
              "x-scheme-handler/zandrexremote=zandrexremote.desktop\n");
    EXPECT_EQ(QString::fromUtf8(ReadWholeFile(root.filePath("data/applications/zandrexremote.desktop"))),
              "[Desktop Entry]\nType=Application\nName=URL:ZandrexRemote Protocol\n"
              "Exec=\"/opt/Zandrex Remote/ZandrexRemote\" %u\nIcon=ZandrexRemote\n"
              "MimeType=x-scheme-handler/zandrexremote;\nNoDisplay=true\n");
}

TEST_F(UrlProtocolRegistrationTest, AMissingListIsMadeAndReservedCharactersAreEscaped) {
    UrlProtocolRegistration odd = registration(true);
    odd.programPath = QStringLiteral("/opt/a\"b$c/Zandrex.bin");
    SetRegistryKeyForHookExecution(odd);
    EXPECT_EQ(queryDefault(), QStringLiteral("zandrexremote.desktop"));
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(root.filePath("data/applications/zandrexremote.desktop")))
                    .contains("Exec=\"/opt/a\\\"b\\$c/Zandrex.bin\" %u\nIcon=Zandrex.bin\n"));
    EXPECT_EQ(QString::fromUtf8(ReadWholeFile(root.filePath("config/mimeapps.list"))),
              "[Default Applications]\nx-scheme-handler/zandrexremote=zandrexremote.desktop\n");
}

TEST_F(UrlProtocolRegistrationTest, NotAnAdministratorWritesNothingAndLogsNothing) {
    ProgramLogCapture log;
    SetRegistryKeyForHookExecution(registration(false));
    {
        TTHSetRegistryKeyForHookExecution thread(registration(false));
    }
    EXPECT_FALSE(QFile::exists(root.filePath("data")));
    EXPECT_FALSE(QFile::exists(root.filePath("config")));
    EXPECT_EQ(log.text(), QString());
    EXPECT_EQ(queryDefault(), QString());
}

TEST_F(UrlProtocolRegistrationTest, AnUnwritableFolderIsLoggedAndSurvived) {
    ProgramLogCapture log;
    ASSERT_TRUE(QDir().mkpath(root.filePath("data")));
    WriteWholeFile(root.filePath("data/applications"), "a file where the folder should be");
    {
        TTHSetRegistryKeyForHookExecution thread(registration(true));
    }
    EXPECT_TRUE(log.text().contains(
        "[TTHSetRegistryKeyForHookExecution.SetRegistryKeyForHookExecution] error raised, with message : cannot"));
}

}  // namespace
