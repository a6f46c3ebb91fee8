// The controller registry: its edge cases, and many threads reading and changing it at once
// (run under the thread and address sanitizers).
#include "desktopcontrol/controls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

IControlPCPtr Controller(const QString& id) { return TControlPC::Create({.id = id, .Device = QStringLiteral("PC")}); }

QStringList Ids(const std::vector<IControlPCPtr>& controls) {
    QStringList ids;
    for (const IControlPCPtr& control : controls)
        ids << control->GetIdRemote();
    ids.sort();
    return ids;
}

// Each case starts from a registry holding "A" and "B", does one thing, and says what it expects.
struct RegistryCase {
    const char* Name;
    std::function<void(TControls& registry, const IControlPCPtr& a, const IControlPCPtr& b)> Act;
    QStringList IdsAfter;
};

TEST(Controls, EdgeCases) {
    const RegistryCase cases[] = {
        {"replacing an id keeps the count and returns the new object",
         [](TControls& r, const IControlPCPtr& a, const IControlPCPtr&) {
             const IControlPCPtr newer = Controller(QStringLiteral("A"));
             r.AddOrReplace(newer);
             IControlPCPtr found;
             EXPECT_TRUE(r.TryGetControl(QStringLiteral("A"), found));
             EXPECT_EQ(found, newer);
             EXPECT_NE(found, a);
         },
         {"A", "B"}},
        {"null is not added",
         [](TControls& r, const IControlPCPtr&, const IControlPCPtr&) { r.AddOrReplace(nullptr); }, {"A", "B"}},
        {"removing an absent id returns null and changes nothing",
         [](TControls& r, const IControlPCPtr&, const IControlPCPtr&) {
             EXPECT_EQ(r.RemoveById(QStringLiteral("C")), nullptr);
         },
         {"A", "B"}},
        {"removing an id returns the entry taken out",
         [](TControls& r, const IControlPCPtr& a, const IControlPCPtr&) {
             EXPECT_EQ(r.RemoveById(QStringLiteral("A")), a);
         },
         {"B"}},
        {"Remove with null is false",
         [](TControls& r, const IControlPCPtr&, const IControlPCPtr&) { EXPECT_FALSE(r.Remove(nullptr)); }, {"A", "B"}},
        {"Remove of the registered object takes it out",
         [](TControls& r, const IControlPCPtr&, const IControlPCPtr& b) { EXPECT_TRUE(r.Remove(b)); }, {"A"}},
        {"Remove of a replaced object leaves its successor",
         [](TControls& r, const IControlPCPtr& a, const IControlPCPtr&) {
             r.AddOrReplace(Controller(QStringLiteral("A")));
             EXPECT_FALSE(r.Remove(a));
         },
         {"A", "B"}},
        {"Clear empties it",
         [](TControls& r, const IControlPCPtr&, const IControlPCPtr&) {
             r.Clear();
             EXPECT_TRUE(r.ToArray().empty());
         },
         {}},
        {"TryGetControl of an absent id is false with null",
         [](TControls& r, const IControlPCPtr& a, const IControlPCPtr&) {
             IControlPCPtr found = a;
             EXPECT_FALSE(r.TryGetControl(QStringLiteral("C"), found));
             EXPECT_EQ(found, nullptr);
         },
         {"A", "B"}},
        {"WithControl of an absent id runs nothing and is false",
         [](TControls& r, const IControlPCPtr&, const IControlPCPtr&) {
             bool ran = false;
             EXPECT_FALSE(r.WithControl(QStringLiteral("C"), [&](const IControlPCPtr&) { ran = true; }));
             EXPECT_FALSE(ran);
         },
         {"A", "B"}},
        {"WithControl with no procedure is false",
         [](TControls& r, const IControlPCPtr&, const IControlPCPtr&) {
             EXPECT_FALSE(r.WithControl(QStringLiteral("A"), nullptr));
         },
         {"A", "B"}},
        {"WithControl runs on the registered controller",
         [](TControls& r, const IControlPCPtr& a, const IControlPCPtr&) {
             IControlPCPtr seen;
             EXPECT_TRUE(r.WithControl(QStringLiteral("A"), [&](const IControlPCPtr& c) { seen = c; }));
             EXPECT_EQ(seen, a);
         },
         {"A", "B"}},
        {"a snapshot keeps a removed controller valid",
         [](TControls& r, const IControlPCPtr&, const IControlPCPtr&) {
             const std::vector<IControlPCPtr> snapshot = r.ToArray();
             r.Clear();
             EXPECT_EQ(Ids(snapshot), (QStringList{"A", "B"}));
             EXPECT_TRUE(snapshot.front()->GetAlive());
         },
         {}},
    };
    for (const RegistryCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TControls registry;
        const IControlPCPtr a = Controller(QStringLiteral("A"));
        const IControlPCPtr b = Controller(QStringLiteral("B"));
        registry.AddOrReplace(a);
        registry.AddOrReplace(b);
        c.Act(registry, a, b);
        EXPECT_EQ(Ids(registry.ToArray()), c.IdsAfter);
        EXPECT_EQ(registry.Count(), c.IdsAfter.size());
        for (const QString& id : {QStringLiteral("A"), QStringLiteral("B")})
            EXPECT_EQ(registry.IsControl(id), c.IdsAfter.contains(id));
    }
}

TEST(Controls, EmptyRegistry) {
    TControls registry;
    EXPECT_TRUE(registry.ToArray().empty());
    EXPECT_EQ(registry.Count(), 0);
    EXPECT_FALSE(registry.IsControl(QStringLiteral("A")));
}

// Readers take snapshots, look up and walk them; writers add, replace and remove; other threads
// flip the flags of whatever they find. The invariants hold throughout, and the sanitizers see
// every access.
TEST(Controls, StressOfReadersWritersAndFlags) {
    TControls registry;
    const QStringList ids{"1", "2", "3", "4", "5", "6", "7", "8"};
    std::atomic<bool> stop{false};
    std::atomic<int64_t> checks{0};
    std::vector<std::thread> threads;

    for (int w = 0; w < 2; ++w)
        threads.emplace_back([&, w] {
            for (int i = 0; !stop.load(); ++i) {
                const QString& id = ids[(i + w * 3) % ids.size()];
                switch (i % 4) {
                case 0: registry.AddOrReplace(Controller(id)); break;
                case 1: registry.RemoveById(id); break;
                case 2: {
                    IControlPCPtr found;
                    if (registry.TryGetControl(id, found))
                        registry.Remove(found);
                    break;
                }
                default: if (i % 64 == 3) registry.Clear(); else registry.AddOrReplace(Controller(id)); break;
                }
            }
        });
    for (int r = 0; r < 2; ++r)
        threads.emplace_back([&] {
            while (!stop.load()) {
                const std::vector<IControlPCPtr> snapshot = registry.ToArray();
                EXPECT_LE(snapshot.size(), size_t(ids.size()));
                for (auto control = snapshot.rbegin(); control != snapshot.rend(); ++control)
                    EXPECT_TRUE(ids.contains((*control)->GetIdRemote()));
                for (const QString& id : ids) {
                    IControlPCPtr found;
                    if (registry.TryGetControl(id, found))
                        EXPECT_EQ(found->GetIdRemote(), id);
                    registry.WithControl(id, [&](const IControlPCPtr& c) { EXPECT_EQ(c->GetIdRemote(), id); });
                    registry.IsControl(id);
                }
                EXPECT_LE(registry.Count(), ids.size());
                checks.fetch_add(1);
            }
        });
    for (int f = 0; f < 2; ++f)
        threads.emplace_back([&, f] {
            for (int i = 0; !stop.load(); ++i) {
                for (const IControlPCPtr& control : registry.ToArray()) {
                    control->IncAttempt();
                    control->SetIsGUIActive(i % 2 == f);
                    control->SetDisconnected(i % 3 == 0);
                    control->SetAttemptToContact(i);
                    control->SetLastContactDateTime(46000.0 + i);
                    control->SetComputer_name(QString::number(i));
                    if (i % 5 == 0)
                        control->SetAlive();
                    else
                        control->SetNotAlive();
                    (void)control->GetAlive();
                    (void)control->GetComputer_name();
                }
            }
        });

    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    stop.store(true);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GT(checks.load(), 0);
    for (const IControlPCPtr& control : registry.ToArray())
        EXPECT_TRUE(ids.contains(control->GetIdRemote()));
}

}  // namespace
