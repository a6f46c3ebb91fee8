// Which graphical sessions root's service starts the program in, and as whom, when a second local
// user plays against it: a service.ini of that user's, or one others may change, is ignored; an X
// socket that user bound names no session user, neither by its owner nor for the user a root-owned
// service.ini names.

#include "apps/zandrex_remote_service/graphical_sessions.h"
#include "platform/data_roots.h"
#include "tests/support/file_helpers.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scoped_local_user.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace {

const QString kXSockets = QStringLiteral("/tmp/.X11-unix");

struct SocketAddress {
    sockaddr_un address{};
    QString path;
};

// The socket of a display nobody serves, not yet bound.
SocketAddress FreeDisplaySocket(int from) {
    for (int display = from;; ++display) {
        const QString path = kXSockets + QStringLiteral("/X%1").arg(display);
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            continue;
        SocketAddress free;
        free.path = path;
        free.address.sun_family = AF_UNIX;
        const QByteArray bytes = QFile::encodeName(path);
        std::memcpy(free.address.sun_path, bytes.constData(), size_t(bytes.size()));
        return free;
    }
}

// Binds the socket; the file stays after the descriptor is closed, as a server that went would leave it.
bool Bind(const SocketAddress& socket) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = descriptor >= 0 && ::bind(descriptor, reinterpret_cast<const sockaddr*>(&socket.address), sizeof socket.address) == 0;
    ::close(descriptor);
    return bound;
}

QString Display(const SocketAddress& socket) { return u':' + QFileInfo(socket.path).fileName().mid(1); }
uint32_t SessionOf(const SocketAddress& socket) { return Display(socket).mid(1).toUInt() + 1; }

class GraphicalSessionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Attacker.made())
            GTEST_SKIP() << Attacker.whyNot().toStdString();
        if (!QFileInfo::exists(kXSockets)) {
            ASSERT_TRUE(QDir().mkpath(kXSockets));
            ASSERT_EQ(::chmod(QFile::encodeName(kXSockets).constData(), 01777), 0);
        }
        DataRoots::setDataRoot(Root.path());
        // The machine folder as the issue found it: everybody may write.
        ASSERT_TRUE(QDir().mkpath(Root.filePath(QStringLiteral("machine"))));
        ASSERT_EQ(::chmod(QFile::encodeName(Root.path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(Root.filePath(QStringLiteral("machine"))).constData(), 0777), 0);
        SetLogindSessionFolder(Logind.path());
        AttackersDisplay = FreeDisplaySocket(600);
        ASSERT_TRUE(Attacker.runAs([this] { return Bind(AttackersDisplay); }));
        RootsDisplay = FreeDisplaySocket(600);
        ASSERT_TRUE(Bind(RootsDisplay));
    }
    void TearDown() override {
        for (const SocketAddress* socket : {&AttackersDisplay, &RootsDisplay})
            if (!socket->path.isEmpty())
                QFile::remove(socket->path);
        SetLogindSessionFolder(QString());
        DataRoots::setDataRoot(QString());
    }

    // service.ini written by root, nobody else may change it.
    void writeRootsIni(const QByteArray& text, mode_t mode = 0644) {
        ASSERT_TRUE(WriteWholeFile(ConfiguredDisplayFile(), text));
        ASSERT_EQ(::chmod(QFile::encodeName(ConfiguredDisplayFile()).constData(), mode), 0);
    }
    GraphicalSessionsNow now() const { return CurrentGraphicalSessions(*Sessions, Logind.path()); }

    const ScopedLocalUser Attacker{"xs"};
    const ScopedEnvironment NoOverride{"ZANDREX_SESSION_USER", std::nullopt};
    QTemporaryDir Root;
    QTemporaryDir Logind;
    SocketAddress AttackersDisplay;
    SocketAddress RootsDisplay;
    std::unique_ptr<ISessionDirectory> Sessions = ISessionDirectory::create();
};

TEST_F(GraphicalSessionsTest, ASocketTheOtherUserBoundNamesNoSessionUser) {
    EXPECT_EQ(Sessions->sessionUserName(SessionOf(AttackersDisplay)), QString()) << "root does not take a socket's owner";

    writeRootsIni("[Service]\nDisplay=" + Display(AttackersDisplay).toUtf8() + "\n");
    EXPECT_TRUE(now().sessions.isEmpty()) << "no user for the display: no session";
    // Nor is the program shown on that user's server as the user root's file names.
    writeRootsIni("[Service]\nDisplay=" + Display(AttackersDisplay).toUtf8() + "\nUser=root\n");
    EXPECT_TRUE(now().sessions.isEmpty());

    writeRootsIni("[Service]\nDisplay=" + Display(RootsDisplay).toUtf8() + "\nUser=root\n");
    const GraphicalSessionsNow served = now();
    ASSERT_EQ(served.sessions.size(), 1);
    EXPECT_EQ(served.sessions[0].sessionId, SessionOf(RootsDisplay));
    EXPECT_EQ(served.sessions[0].userName, QStringLiteral("root"));
    EXPECT_TRUE(served.configurationRefused.isEmpty()) << served.configurationRefused.toStdString();
}

TEST_F(GraphicalSessionsTest, AServiceIniOthersCouldWriteIsIgnoredForLogind) {
    // logind knows root's display; the planted file would point the service at another one.
    ASSERT_TRUE(WriteWholeFile(Logind.filePath(QStringLiteral("4")), "USER=root\nDISPLAY=" + Display(RootsDisplay).toUtf8() + "\n"));
    const QByteArray planted = "[Service]\nDisplay=" + Display(AttackersDisplay).toUtf8() + "\nUser=" + Attacker.name().toUtf8() + "\n";
    const QByteArray iniPath = QFile::encodeName(ConfiguredDisplayFile());
    ASSERT_TRUE(Attacker.runAs([&] {
        const int descriptor = ::open(iniPath.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        return descriptor >= 0 && ::write(descriptor, planted.constData(), size_t(planted.size())) == planted.size() && ::close(descriptor) == 0;
    }));
    const auto onlyLogindsSession = [&](const char* what) {
        const GraphicalSessionsNow found = now();
        ASSERT_EQ(found.sessions.size(), 1) << what;
        EXPECT_EQ(found.sessions[0].sessionId, SessionOf(RootsDisplay)) << what;
        EXPECT_EQ(found.sessions[0].userName, QStringLiteral("root")) << what;
        EXPECT_FALSE(found.configurationRefused.isEmpty()) << what;
    };
    onlyLogindsSession("the other user's file");
    EXPECT_TRUE(now().configurationRefused.contains(QStringLiteral("owned by uid %1").arg(Attacker.userId())))
        << now().configurationRefused.toStdString();

    // Root's own file, but others may write it.
    ASSERT_TRUE(QFile::remove(ConfiguredDisplayFile()));
    writeRootsIni(planted, 0666);
    onlyLogindsSession("root's file that others may write");
}

}  // namespace
