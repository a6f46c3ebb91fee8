#include "apps/fileviewer/clipboard_fetch.h"
#include "foundation/pipe_json.h"
#include "tests/support/qt_gtest_printers.h"

#include <gtest/gtest.h>

using namespace FileViewerWords;

namespace {

const QString kPeer = QStringLiteral("987654321");

ClipboardFile File(const QString& id, const QString& name) {
    return ClipboardFile{.idFile = id, .folder = QStringLiteral("C:\\home\\p"), .fileName = name, .type = QStringLiteral("F"), .size = 3};
}

TransferEvent Ended(const QString& id, const QString& name, const QString& status, const QString& peer = kPeer,
                    bool onClipboard = true) {
    return TransferEvent{.idFile = id,
                         .fileName = name,
                         .destination = QStringLiteral("C:\\tmp\\clip"),
                         .peer = peer,
                         .direction = Direction::Receive,
                         .status = status,
                         .progress = 100,
                         .size = 3,
                         .onClipboard = onClipboard};
}

TEST(ClipboardFetchTest, EachFileIsAskedForOnceAndTheArrivedOnesArePlacedTogether) {
    ClipboardFetch fetch;
    const QStringList requests = fetch.begin(PrepareClipboardFiles{
        kPeer,
        {File(QStringLiteral("A"), QStringLiteral("a.txt")), File(QStringLiteral("A"), QStringLiteral("a.txt")),
         ClipboardFile{.folder = QStringLiteral("C:\\home\\p\\dir"), .type = QStringLiteral("D")},
         File(QStringLiteral("B"), QStringLiteral("b.txt")), File(QStringLiteral("C"), QStringLiteral("c.txt"))}});
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0], QStringLiteral(R"({"command":"RECLFI","peer":"987654321","completepath":"C:\\home\\p\\a.txt","filesize":"3"})"));

    EXPECT_FALSE(fetch.transferred(Ended(QStringLiteral("A"), QStringLiteral("a.txt"), QStringLiteral("TRANSFERING"))));
    EXPECT_FALSE(fetch.transferred(Ended(QStringLiteral("A"), QStringLiteral("a.txt"), QStringLiteral("COMPLETED"))));
    EXPECT_FALSE(fetch.transferred(Ended(QStringLiteral("B"), QStringLiteral("b.txt"), QStringLiteral("COMPLETED"),
                                         QStringLiteral("111222333"))))
        << "another peer's file is not this fetch's";
    EXPECT_FALSE(fetch.transferred(Ended(QStringLiteral("B"), QStringLiteral("b.txt"), QStringLiteral("COMPLETED"), kPeer, false)));
    EXPECT_FALSE(fetch.transferred(Ended(QStringLiteral("B"), QStringLiteral("b.txt"), QStringLiteral("ERROR"))));
    const std::optional<QStringList> placed =
        fetch.transferred(Ended(QStringLiteral("C"), QStringLiteral("c.txt"), QStringLiteral("COMPLETED")));
    ASSERT_TRUE(placed.has_value());
    EXPECT_EQ(*placed, (QStringList{QStringLiteral("/tmp/clip/a.txt"), QStringLiteral("/tmp/clip/c.txt")}));
    EXPECT_FALSE(fetch.transferred(Ended(QStringLiteral("C"), QStringLiteral("c.txt"), QStringLiteral("COMPLETED"))));
}

TEST(ClipboardFetchTest, AFetchWithNothingArrivedOrStoppedPlacesNothing) {
    ClipboardFetch fetch;
    fetch.begin(PrepareClipboardFiles{kPeer, {File(QStringLiteral("A"), QStringLiteral("a.txt"))}});
    EXPECT_FALSE(fetch.transferred(Ended(QStringLiteral("A"), QStringLiteral("a.txt"), QStringLiteral("CANCELLED"))));
    fetch.begin(PrepareClipboardFiles{kPeer, {File(QStringLiteral("B"), QStringLiteral("b.txt"))}});
    fetch.stop();
    EXPECT_FALSE(fetch.transferred(Ended(QStringLiteral("B"), QStringLiteral("b.txt"), QStringLiteral("COMPLETED"))));
}

TEST(ClipboardFetchTest, ANewerListReplacesTheOlder) {
    ClipboardFetch fetch;
    fetch.begin(PrepareClipboardFiles{kPeer, {File(QStringLiteral("A"), QStringLiteral("a.txt"))}});
    fetch.begin(PrepareClipboardFiles{kPeer, {File(QStringLiteral("B"), QStringLiteral("b.txt"))}});
    EXPECT_FALSE(fetch.transferred(Ended(QStringLiteral("A"), QStringLiteral("a.txt"), QStringLiteral("COMPLETED"))));
    EXPECT_EQ(fetch.transferred(Ended(QStringLiteral("B"), QStringLiteral("b.txt"), QStringLiteral("COMPLETED"))),
              std::optional<QStringList>(QStringList{QStringLiteral("/tmp/clip/b.txt")}));
}

}  // namespace
