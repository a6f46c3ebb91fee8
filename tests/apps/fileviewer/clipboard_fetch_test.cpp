#include "apps/fileviewer/clipboard_fetch.h"
#include "foundation/pipe_json.h"
#include "foundation/wire_path.h"
#include "tests/support/qt_gtest_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace FileViewerWords;

namespace {

const QString kPeer = QStringLiteral("987654321");

ClipboardFile File(const QString& id, const QString& name) {
    return ClipboardFile{.idFile = id, .folder = QStringLiteral("C:\\home\\p"), .fileName = name, .type = QStringLiteral("F"), .size = 3};
}

// The receiving side's clipboard folder, with the files that arrived in it as the transfer leaves
// them: each in a folder of its own.
class ClipboardFetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Root.isValid());
        Clip = Root.filePath(QStringLiteral("clip"));
        ASSERT_TRUE(QDir().mkpath(Clip));
    }
    // A file that arrived: its whole path.
    QString Arrived(const QString& name, const QString& own = QStringLiteral("own")) {
        const QString folder = Clip + QLatin1Char('/') + own;
        QDir().mkpath(folder);
        QFile file(folder + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("abc");
        return file.fileName();
    }
    TransferEvent Ended(const QString& id, const QString& namedPath, const QString& status, const QString& peer = kPeer,
                        bool onClipboard = true) const {
        return TransferEvent{.idFile = id,
                             .fileName = namedPath.mid(namedPath.lastIndexOf(QLatin1Char('/')) + 1),
                             .namedPath = namedPath,
                             .destination = LocalPathToWire(Clip),
                             .peer = peer,
                             .direction = Direction::Receive,
                             .status = status,
                             .progress = 100,
                             .size = 3,
                             .onClipboard = onClipboard};
    }

    QTemporaryDir Root;
    QString Clip;
};

TEST_F(ClipboardFetchTest, EachFileIsAskedForOnceAndTheArrivedOnesArePlacedTogether) {
    ClipboardFetch fetch;
    const QStringList requests = fetch.begin(PrepareClipboardFiles{
        kPeer,
        {File(QStringLiteral("A"), QStringLiteral("a.txt")), File(QStringLiteral("A"), QStringLiteral("a.txt")),
         ClipboardFile{.folder = QStringLiteral("C:\\home\\p\\dir"), .type = QStringLiteral("D")},
         File(QStringLiteral("B"), QStringLiteral("b.txt")), File(QStringLiteral("C"), QStringLiteral("c.txt"))}});
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0], QStringLiteral(R"({"command":"RECLFI","peer":"987654321","completepath":"C:\\home\\p\\a.txt","filesize":"3"})"));

    const QString a = Arrived(QStringLiteral("a.txt"), QStringLiteral("A-1"));
    const QString b = Arrived(QStringLiteral("b.txt"), QStringLiteral("B-1"));
    const QString c = Arrived(QStringLiteral("c.txt"), QStringLiteral("C-1"));
    EXPECT_FALSE(fetch.transferred(Ended(QStringLiteral("A"), a, QStringLiteral("TRANSFERING"))));
    EXPECT_FALSE(fetch.transferred(Ended(QStringLiteral("A"), a, QStringLiteral("COMPLETED"))));
    EXPECT_FALSE(fetch.transferred(Ended(QStringLiteral("B"), b, QStringLiteral("COMPLETED"), QStringLiteral("111222333"))))
        << "another peer's file is not this fetch's";
    EXPECT_FALSE(fetch.transferred(Ended(QStringLiteral("B"), b, QStringLiteral("COMPLETED"), kPeer, false)));
    EXPECT_FALSE(fetch.transferred(Ended(QStringLiteral("B"), b, QStringLiteral("ERROR"))));
    const std::optional<QStringList> placed = fetch.transferred(Ended(QStringLiteral("C"), c, QStringLiteral("COMPLETED")));
    ASSERT_TRUE(placed.has_value());
    EXPECT_EQ(*placed, (QStringList{a, c}));
    EXPECT_FALSE(fetch.transferred(Ended(QStringLiteral("C"), c, QStringLiteral("COMPLETED"))));
}

TEST_F(ClipboardFetchTest, AFetchWithNothingArrivedOrStoppedPlacesNothing) {
    ClipboardFetch fetch;
    fetch.begin(PrepareClipboardFiles{kPeer, {File(QStringLiteral("A"), QStringLiteral("a.txt"))}});
    EXPECT_FALSE(fetch.transferred(Ended(QStringLiteral("A"), Arrived(QStringLiteral("a.txt")), QStringLiteral("CANCELLED"))));
    fetch.begin(PrepareClipboardFiles{kPeer, {File(QStringLiteral("B"), QStringLiteral("b.txt"))}});
    fetch.stop();
    EXPECT_FALSE(fetch.transferred(Ended(QStringLiteral("B"), Arrived(QStringLiteral("b.txt")), QStringLiteral("COMPLETED"))));
}

TEST_F(ClipboardFetchTest, ANewerListReplacesTheOlder) {
    ClipboardFetch fetch;
    fetch.begin(PrepareClipboardFiles{kPeer, {File(QStringLiteral("A"), QStringLiteral("a.txt"))}});
    fetch.begin(PrepareClipboardFiles{kPeer, {File(QStringLiteral("B"), QStringLiteral("b.txt"))}});
    EXPECT_FALSE(fetch.transferred(Ended(QStringLiteral("A"), Arrived(QStringLiteral("a.txt")), QStringLiteral("COMPLETED"))));
    const QString b = Arrived(QStringLiteral("b.txt"));
    EXPECT_EQ(fetch.transferred(Ended(QStringLiteral("B"), b, QStringLiteral("COMPLETED"))),
              std::optional<QStringList>(QStringList{b}));
}

// Only a plain file inside the clipboard folder is put on the clipboard: a name that leaves it, a
// file that is not there, a link or a folder is not.
TEST_F(ClipboardFetchTest, OnlyAFileWithinTheClipboardFolderIsPlaced) {
    QFile outside(Root.filePath(QStringLiteral("secret")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    ASSERT_TRUE(QFile::link(outside.fileName(), Clip + QStringLiteral("/link.txt")));
    QDir().mkpath(Clip + QStringLiteral("/dir.txt"));
    const QString bare = Arrived(QStringLiteral("bare.txt"), QString());
    struct Case {
        QString namedPath;
        bool placed;
    };
    for (const Case& c : {Case{outside.fileName(), false}, Case{Clip + QStringLiteral("/../secret"), false},
                          Case{QStringLiteral("../secret"), false}, Case{Clip + QStringLiteral("/missing.txt"), false},
                          Case{Clip + QStringLiteral("/link.txt"), false}, Case{Clip + QStringLiteral("/dir.txt"), false},
                          Case{QStringLiteral("bare.txt"), true}, Case{bare, true}}) {
        ClipboardFetch fetch;
        fetch.begin(PrepareClipboardFiles{kPeer, {File(QStringLiteral("A"), QStringLiteral("a.txt"))}});
        TransferEvent ended = Ended(QStringLiteral("A"), c.namedPath, QStringLiteral("COMPLETED"));
        const std::optional<QStringList> placed = fetch.transferred(ended);
        EXPECT_EQ(placed.has_value(), c.placed) << c.namedPath.toStdString();
        if (placed)
            EXPECT_EQ(*placed, QStringList{QDir::cleanPath(bare)}) << c.namedPath.toStdString();
    }
}

}  // namespace
