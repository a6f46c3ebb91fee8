// Files dropped for a host folder wait for the host's listing of that folder, and the names it
// holds are the ones the user is asked about; the listing of another folder, or a listing nobody
// waits for, sends nothing.

#include "apps/desktopviewer/host_folder_sends.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace {

const QString kDesktop = QStringLiteral("C:\\Users\\u\\Desktop\\");
const QString kDocs = QStringLiteral("C:\\Users\\u\\Docs\\");

struct SendsFixture {
    QStringList asked;    // folders whose listing was asked for
    QStringList choices;  // what the question saw: folder, the names it holds
    QStringList sent;     // folder <- files
    QSet<QString> keep;   // names the user does not let replace
    std::vector<std::function<void()>> expiries;  // the waits' timers, run by hand
    QStringList notSent;  // folder <- files the host did not list in time
    HostFolderSends sends{HostFolderSendsParts{
        .askListing = [this](const QString& folder) { asked << folder; },
        .choose =
            [this](const QStringList& local, const QSet<QString>& taken, const QString& folder) {
                QStringList names(taken.begin(), taken.end());
                names.sort();
                choices << folder + QLatin1Char(':') + names.join(QLatin1Char(','));
                QStringList going;
                for (const QString& file : local)
                    if (!keep.contains(file.section(QLatin1Char('/'), -1)))
                        going << file;
                return going;
            },
        .transfer = [this](const QStringList& files, const QString& folder) {
            sent << folder + QStringLiteral(" <- ") + files.join(QLatin1Char(','));
        },
        .after = [this](int ms, std::function<void()> expire) {
            EXPECT_EQ(ms, HostFolderSends::kListingWaitMs);
            expiries.push_back(std::move(expire));
        },
        .unanswered = [this](const QStringList& files, const QString& folder) {
            notSent << folder + QStringLiteral(" <- ") + files.join(QLatin1Char(','));
        }}};
};

}  // namespace

TEST(HostFolderSends, FilesWaitForTheirFoldersListingAndGoAsTheUserChose) {
    SendsFixture f;
    f.keep = {QStringLiteral("a.txt")};
    f.sends.Send({QStringLiteral("/l/a.txt"), QStringLiteral("/l/b.txt")}, kDesktop);
    f.sends.Send({QStringLiteral("/l/c.txt")}, kDocs);
    EXPECT_EQ(f.asked, (QStringList{kDesktop, kDocs}));
    EXPECT_TRUE(f.sent.isEmpty());

    f.sends.ListingArrived(QStringLiteral("C:\\Other\\"), {QStringLiteral("F|a.txt|20260101000000|32|5")});
    EXPECT_TRUE(f.sent.isEmpty());
    EXPECT_EQ(f.sends.Waiting(), 2);

    f.sends.ListingArrived(kDesktop, {QStringLiteral("F|a.txt|20260101000000|32|5"),
                                      QStringLiteral("F|sub|20260101000000|16|0"),
                                      QStringLiteral("D|C:|5|1|3|System"), QStringLiteral("F||x|32|1")});
    EXPECT_EQ(f.choices, QStringList{kDesktop + QStringLiteral(":a.txt,sub")});
    EXPECT_EQ(f.sent, QStringList{kDesktop + QStringLiteral(" <- /l/b.txt")});
    EXPECT_EQ(f.sends.Waiting(), 1);

    f.sends.ListingArrived(kDesktop, {});  // nobody waits for it any more
    EXPECT_EQ(f.sent.size(), 1);
    f.sends.ListingArrived(kDocs, {});  // an empty folder: nothing to ask about
    EXPECT_EQ(f.sent.last(), kDocs + QStringLiteral(" <- /l/c.txt"));
    EXPECT_EQ(f.sends.Waiting(), 0);
}

TEST(HostFolderSends, NothingKeptGoesAndNothingEmptyWaits) {
    SendsFixture f;
    f.keep = {QStringLiteral("a.txt")};
    f.sends.Send({QStringLiteral("/l/a.txt")}, kDesktop);
    f.sends.Send({}, kDesktop);
    f.sends.Send({QStringLiteral("/l/b.txt")}, QString());
    EXPECT_EQ(f.asked, QStringList{kDesktop});
    f.sends.ListingArrived(kDesktop, {QStringLiteral("F|a.txt|20260101000000|32|5")});
    EXPECT_TRUE(f.sent.isEmpty());
    EXPECT_EQ(f.sends.Waiting(), 0);
}

// A folder the host never lists: its send stops waiting at the limit, the user hears which files
// did not go, and a listing that comes later sends nothing; a send already answered is not told of.
TEST(HostFolderSends, AListingThatNeverComesEndsItsSendAtTheLimit) {
    SendsFixture f;
    f.sends.Send({QStringLiteral("/l/a.txt")}, kDesktop);
    f.sends.Send({QStringLiteral("/l/b.txt")}, kDocs);
    ASSERT_EQ(f.expiries.size(), 2u);
    f.sends.ListingArrived(kDocs, {});
    f.expiries[0]();
    f.expiries[1]();
    EXPECT_EQ(f.notSent, QStringList{kDesktop + QStringLiteral(" <- /l/a.txt")});
    EXPECT_EQ(f.sent, QStringList{kDocs + QStringLiteral(" <- /l/b.txt")});
    EXPECT_EQ(f.sends.Waiting(), 0);
    f.sends.ListingArrived(kDesktop, {});
    EXPECT_EQ(f.sent.size(), 1) << "a late listing sends nothing";
}
