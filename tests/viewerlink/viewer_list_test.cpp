// GV_ViewerList: one link per host by exact match, in creation order, removal by host or by the
// very link, and readers on other threads while the main thread changes it.

#include "tests/support/qt_gtest_printers.h"
#include "viewerlink/viewer_list.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

TViewerList::Link Link(const QString& host) { return std::make_shared<TPipeViewer>(host, QString(), 0, PipeViewerEvents{}); }

}  // namespace

TEST(ViewerListTest, OneLinkPerHostInCreationOrder) {
    TViewerList list;
    const TViewerList::Link first = Link(QStringLiteral("111111111"));
    ASSERT_TRUE(list.add(first));
    ASSERT_TRUE(list.add(Link(QStringLiteral("222222222"))));
    ASSERT_TRUE(list.add(Link(QStringLiteral("333333333"))));
    EXPECT_FALSE(list.add(Link(QStringLiteral("111111111"))));  // its caller looks first
    EXPECT_FALSE(list.add(nullptr));
    EXPECT_TRUE(list.add(Link(QStringLiteral("111111111 "))));  // exact match only
    EXPECT_EQ(list.size(), 4);

    int index = 7;
    EXPECT_EQ(list.GF_GetViewer(QStringLiteral("111111111"), &index), first);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list.GF_GetViewer(QStringLiteral("444444444"), &index), nullptr);
    EXPECT_EQ(index, -1);

    // Removing the first moves the others up one place.
    EXPECT_TRUE(list.GF_RemoveViewer(QStringLiteral("111111111")));
    EXPECT_FALSE(list.GF_RemoveViewer(QStringLiteral("111111111")));
    ASSERT_NE(list.GF_GetViewer(QStringLiteral("333333333"), &index), nullptr);
    EXPECT_EQ(index, 1);
    QStringList order;
    for (const TViewerList::Link& link : list.snapshot())
        order << link->_IDHost;
    EXPECT_EQ(order, (QStringList{QStringLiteral("222222222"), QStringLiteral("333333333"), QStringLiteral("111111111 ")}));
}

TEST(ViewerListTest, RemovingALinkLeavesALaterLinkOfTheSameHost) {
    TViewerList list;
    const TViewerList::Link gone = Link(QStringLiteral("555555555"));
    ASSERT_TRUE(list.add(gone));
    ASSERT_TRUE(list.remove(gone));
    const TViewerList::Link later = Link(QStringLiteral("555555555"));
    ASSERT_TRUE(list.add(later));
    EXPECT_NE(later->serial, gone->serial);
    EXPECT_FALSE(list.remove(gone));
    EXPECT_EQ(list.GF_GetViewer(QStringLiteral("555555555")), later);
}

TEST(ViewerListTest, ReadersOnOtherThreadsWhileTheMainThreadChangesIt) {
    TViewerList list;
    std::atomic<bool> stop{false};
    std::atomic<long> found{0};
    std::vector<std::jthread> readers;
    for (int reader = 0; reader < 3; ++reader)
        readers.emplace_back([&] {
            while (!stop) {
                if (const TViewerList::Link link = list.GF_GetViewer(QStringLiteral("666666666")))
                    found += link->_IDHost.size() == 9 ? 1 : 0;
                for (const TViewerList::Link& link : list.snapshot())
                    EXPECT_FALSE(link->connected());
            }
        });
    for (int round = 0; round < 2000; ++round) {
        ASSERT_TRUE(list.add(Link(QStringLiteral("666666666"))));
        ASSERT_TRUE(list.GF_RemoveViewer(QStringLiteral("666666666")));
    }
    stop = true;
    readers.clear();
    EXPECT_EQ(list.size(), 0);
}
