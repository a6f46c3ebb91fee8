// The thumbnail of "UPDSST" from a real shared-memory section into a real History row: stored
// when the section holds what the viewer announced and that holds the thumbnail, only the
// duration when it does not (a short section is never read past its end), nothing for a section
// that is not there; and the workers that store them, never more at once than their limit.

#include "foundation/bitmap_streams.h"
#include "foundation/db_user.h"
#include "platform/shared_memory_section.h"
#include "tests/foundation/db_test_support.h"
#include "tests/support/poll_until.h"
#include "viewerlink/viewer_thumbnail_store.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace {

constexpr int kWidth = 164;
constexpr int kHeight = 110;
constexpr int64_t kThumbnailBytes = int64_t(kWidth) * kHeight * 3;

class ThumbnailStoreTest : public DatabaseFolderTest {
protected:
    void SetUp() override {
        DatabaseFolderTest::SetUp();
        auto database = Connected();
        TDBUser::HistoryHostConnection host;
        host.host_id = QStringLiteral("111222333");
        database->InsertHistoryHostConnection(host);
    }
    void TearDown() override {
        for (const QString& name : FSectionNames)
            SharedMemorySection::unlink(name);
        DatabaseFolderTest::TearDown();
    }

    // A section of `size` bytes, byte i holding i % 251.
    QString Section(int64_t size) {
        const QString name = QStringLiteral("Local\\ZRThumbTest%1_%2").arg(::getpid()).arg(FSectionNames.size());
        SharedMemorySection::unlink(name);
        auto section = SharedMemorySection::create(name, size);
        EXPECT_NE(section, nullptr);
        for (int64_t i = 0; section && i < section->size(); ++i)
            section->data()[i] = uint8_t(i % 251);
        FSectionNames << name;
        return name;
    }
    ThumbnailReport Report(const QString& name, int64_t bufferSize) const {
        return {.hostId = "111222333", .secondsPassed = 95, .sectionName = name, .bufferSize = bufferSize,
                .width = kWidth, .height = kHeight};
    }
    QString Row() { return RawDatabase(File()).Value("SELECT Last_connection_duration || '|' || ifnull(length(screenshot), 'none') FROM History"); }

    QStringList FSectionNames;
};

}  // namespace

TEST(ThumbnailFitsTest, TheSectionMustHoldTheAnnouncedBytesAndTheyTheWholeThumbnail) {
    struct Case {
        int64_t section, buffer;
        int width, height;
        bool fits;
    };
    const Case cases[] = {
        {kThumbnailBytes, kThumbnailBytes, kWidth, kHeight, true},
        {kThumbnailBytes + 4096, kThumbnailBytes + 10, kWidth, kHeight, true},
        {kThumbnailBytes - 1, kThumbnailBytes - 1, kWidth, kHeight, false},  // a short section
        {kThumbnailBytes, kThumbnailBytes + 1, kWidth, kHeight, false},      // announced beyond it
        {kThumbnailBytes, kThumbnailBytes - 3, kWidth, kHeight, false},      // announced too little
        {kThumbnailBytes, 0, kWidth, kHeight, false},
        {kThumbnailBytes, -5, kWidth, kHeight, false},
        {kThumbnailBytes, kThumbnailBytes, 0, kHeight, false},
        {INT64_MAX, INT64_MAX, INT32_MAX, INT32_MAX, false},  // no overflow in the product; too big
        {kMaxThumbnailBytes, kMaxThumbnailBytes, 4096, 4096, true},
        {kMaxThumbnailBytes + 3, kMaxThumbnailBytes + 3, 4096, 4097, false},  // beyond the cap
        {INT64_MAX, INT64_MAX - 1, INT32_MAX, -1, false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(ThumbnailFits(test.section, test.buffer, test.width, test.height), test.fits)
            << test.section << " " << test.buffer << " " << test.width << "x" << test.height;
}

TEST_F(ThumbnailStoreTest, ARightSizedSectionBecomesTheHostsBitmapWithTheDuration) {
    const QString name = Section(kThumbnailBytes);
    EXPECT_TRUE(StoreSessionThumbnail(Report(name, kThumbnailBytes), Folder()));
    RawDatabase raw(File());
    SqlCipherQuery query(raw.Connection(), "SELECT screenshot, Host_screenw, Host_screenh, Last_connection_duration FROM History");
    ASSERT_TRUE(query.next());
    std::vector<uint8_t> pixels(kThumbnailBytes);
    for (int64_t i = 0; i < kThumbnailBytes; ++i)
        pixels[size_t(i)] = uint8_t(i % 251);
    EXPECT_EQ(query.blob("screenshot"), GF_BitmapStreamFromRGB(pixels.data(), kThumbnailBytes, kWidth, kHeight));
    EXPECT_EQ(query.text("Host_screenw"), "164");
    EXPECT_EQ(query.text("Host_screenh"), "110");
    EXPECT_EQ(query.text("Last_connection_duration"), "95");
}

TEST_F(ThumbnailStoreTest, ASectionThatDoesNotHoldTheThumbnailStoresOnlyTheDuration) {
    struct Case {
        const char* name;
        int64_t section, announced;
    };
    const Case cases[] = {
        {"short section, honestly announced", kThumbnailBytes / 2, kThumbnailBytes / 2},
        {"short section announced as whole", kThumbnailBytes / 2, kThumbnailBytes},
        {"announced beyond a whole section", kThumbnailBytes, kThumbnailBytes * 1000},
    };
    int seconds = 10;
    for (const Case& test : cases) {
        ThumbnailReport report = Report(Section(test.section), test.announced);
        report.secondsPassed = ++seconds;
        EXPECT_FALSE(StoreSessionThumbnail(report, Folder())) << test.name;
        EXPECT_EQ(Row(), QString::number(seconds) + "|none") << test.name;
    }
}

TEST_F(ThumbnailStoreTest, NoSectionNameStoresTheDurationAndAMissingSectionNothing) {
    ThumbnailReport report = Report(QString(), 0);
    EXPECT_FALSE(StoreSessionThumbnail(report, Folder()));
    EXPECT_EQ(Row(), "95|none");

    report = Report(QStringLiteral("Local\\ZRThumbNobodyMadeThis"), kThumbnailBytes);
    report.secondsPassed = 300;
    EXPECT_FALSE(StoreSessionThumbnail(report, Folder()));
    EXPECT_EQ(Row(), "95|none");

    for (const QString& hostile : {QString(5000, QLatin1Char('n')), QStringLiteral("../../dev/shm/x"), QStringLiteral("Local\\")}) {
        report = Report(hostile, kThumbnailBytes);
        report.secondsPassed = 301;
        EXPECT_FALSE(StoreSessionThumbnail(report, Folder())) << hostile.left(20).toStdString();
    }
    EXPECT_EQ(Row(), "95|none");

    report = Report(Section(kThumbnailBytes), kThumbnailBytes);
    report.width = 0;  // no thumbnail size announced
    report.secondsPassed = 7;
    EXPECT_FALSE(StoreSessionThumbnail(report, Folder()));
    EXPECT_EQ(Row(), "7|none");

    // Without a database folder nothing is written anywhere, and a thumbnail is not due.
    EXPECT_FALSE(StoreSessionThumbnail(Report(Section(kThumbnailBytes), kThumbnailBytes), QString()));
    EXPECT_EQ(Row(), "7|none");
}

TEST(ThumbnailWorkersTest, AtMostTheLimitWorkAtOnceAndFollowUpsRunOnlyAfterAWorkThatAnsweredTrue) {
    std::atomic<int> running{0}, most{0}, followUps{0};
    std::atomic<bool> release{false};
    {
        // The starts beyond the limit wait until the first works are let go.
        std::jthread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            release = true;
        });
        ThumbnailWorkers workers;
        for (int i = 0; i < 3 * ThumbnailWorkers::kMaxRunning; ++i) {
            workers.start(
                [&, i] {
                    const int now = ++running;
                    most = std::max(most.load(), now);
                    PollUntil([&] { return release.load(); }, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); },
                              std::chrono::seconds(10));
                    --running;
                    return i % 2 == 0;
                },
                [&] { ++followUps; });
        }
    }
    EXPECT_LE(most.load(), ThumbnailWorkers::kMaxRunning);
    EXPECT_EQ(followUps.load(), 3 * ThumbnailWorkers::kMaxRunning / 2);
}
