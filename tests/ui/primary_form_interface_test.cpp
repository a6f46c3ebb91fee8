// The main window's interface as its callers meet it: through non-owning handles that find no
// window once it is gone, with the accessors used from worker threads while the window lives.

#include "tests/support/recording_main_form.h"
#include "ui/primary_form.h"

#include <QPointer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(PrimaryFormInterface, AHandleFindsNoWindowOnceItIsDestroyedAndDroppingHandlesKeepsIt) {
    auto* window = new TPrimaryForm;
    QPointer<TPrimaryForm> watch(window);
    MainFormHandle<IMainFormInterface> all = window->interfaceHandle();
    MainFormHandle<IAddressBookRole> book = window->interfaceHandle<IAddressBookRole>();
    MainFormHandle<IStatusRole> status = all.as<IStatusRole>();

    {
        // Copies made and dropped, on this thread and on another: the window stays.
        MainFormHandle<IMarketingRole> copy = all.as<IMarketingRole>();
        std::thread([copy]() mutable { copy.reset(); }).join();
    }
    ASSERT_FALSE(watch.isNull());
    EXPECT_TRUE(book.with([](IAddressBookRole& role) { role.SetComputerOffSet(14); }));
    EXPECT_EQ(all.get(-1, [](IMainFormInterface& form) { return form.GetComputerOffSet(); }), 14);
    EXPECT_FALSE(status.expired());

    delete window;
    bool reached = false;
    EXPECT_FALSE(book.with([&](IAddressBookRole&) { reached = true; }));
    EXPECT_FALSE(reached);
    EXPECT_EQ(all.get(-1, [](IMainFormInterface& form) { return form.GetComputerOffSet(); }), -1);
    EXPECT_EQ(status.get(CT_TClientState::DLLProblem, [](IStatusRole& role) { return role.GetClientStatus(); }),
              CT_TClientState::DLLProblem);
    EXPECT_TRUE(status.expired());
    EXPECT_TRUE(MainFormHandle<IStatusRole>().expired());
}

// The window's end waits for a call another thread has in progress, and no call starts after it.
TEST(PrimaryFormInterface, DestructionWaitsForACallInProgressOnAnotherThread) {
    auto* window = new TPrimaryForm;
    MainFormHandle<IAddressBookRole> book = window->interfaceHandle<IAddressBookRole>();
    std::atomic<bool> inside{false}, release{false}, callEnded{false};
    std::thread worker([&] {
        book.with([&](IAddressBookRole& role) {
            inside = true;
            while (!release)
                std::this_thread::sleep_for(1ms);
            role.SetGroupIndex(3);  // the window is still whole here
            callEnded = true;
        });
    });
    while (!inside)
        std::this_thread::sleep_for(1ms);
    std::thread releaser([&] {
        std::this_thread::sleep_for(50ms);
        release = true;
    });
    delete window;
    EXPECT_TRUE(callEnded);
    releaser.join();
    worker.join();
    EXPECT_FALSE(book.with([](IAddressBookRole&) {}));
}

// A call that ends the window from inside itself (the tray's close request) does not wait for itself.
TEST(PrimaryFormInterface, ACallMayEndTheWindowItRunsOn) {
    auto* window = new TPrimaryForm;
    MainFormHandle<IPipeServicesRole> pipes = window->interfaceHandle<IPipeServicesRole>();
    EXPECT_TRUE(pipes.with([&](IPipeServicesRole&) { delete window; }));
    EXPECT_TRUE(pipes.expired());
}

// The accessors the threads call without synchronisation, from several threads at once while the
// main thread reads them and finally destroys the window (clean under ThreadSanitizer).
TEST(PrimaryFormInterface, AccessorsAreSafeFromWorkerThreads) {
    auto* window = new TPrimaryForm;
    MainFormHandle<IMainFormInterface> form = window->interfaceHandle();
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; !stop; ++i) {
                const bool reached = form.with([&](IMainFormInterface& f) {
                    f.SetGroupIndex(i);
                    f.SetGroupOffSet(i + 1);
                    f.SetComputerIndex(i + 2);
                    f.SetComputerOffSet(i + 3);
                    f.SetUpdateLabelStatus(i % 2 == 0);
                    f.SetMorningMarketingMessage(i % 3 == 0);
                    f.SetAfternoonMarketingMessage(i % 5 == 0);
                    f.SetDayCheckMarketingMessage(46000.0 + i);
                    f.SetIdList({QStringLiteral("%1=true").arg(t), QStringLiteral("%1=false").arg(i)});
                    if (i % 7 == 0)
                        f.ResetIDList();
                    (void)f.GetGroupIndex();
                    (void)f.GetComputerOffSet();
                    (void)f.GetClientStatus();
                    (void)f.GetUpdateStatus();
                    (void)f.GetUpdateLabelStatus();
                    (void)f.GetAllowDownloadMarketingMessageList();
                    (void)f.GetAfternoonMarketingMessage();
                    (void)f.GetDayCheckMarketingMessage();
                });
                if (!reached)
                    return;
                ++calls;
            }
        });
    }
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (calls < 400 && std::chrono::steady_clock::now() < deadline) {
        (void)window->idList();
        (void)window->GetGroupOffSet();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_GE(calls.load(), 400);
    const QStringList last = window->idList();
    EXPECT_TRUE(last.isEmpty() || last.size() == 2);
    delete window;  // the workers find no window from here on and end
    for (std::thread& worker : workers)
        worker.join();
    stop = true;
}

TEST(PrimaryFormInterface, TheWindowKeepsItsOwnCopyOfTheIdentifierList) {
    TPrimaryForm window;
    QStringList given{QStringLiteral("123456789=true"), QStringLiteral("987654321=false")};
    window.SetIdList(given);
    given[0] = QStringLiteral("changed");
    given.clear();
    EXPECT_EQ(window.idList(), (QStringList{QStringLiteral("123456789=true"), QStringLiteral("987654321=false")}));
    window.ResetIDList();
    EXPECT_TRUE(window.idList().isEmpty());
}

// The accessors of a new window, and the operation that does nothing.
TEST(PrimaryFormInterface, StartValuesAndSafeModeRebootDoingNothing) {
    TPrimaryForm window;
    EXPECT_EQ(window.objectName(), QStringLiteral("PrimaryForm"));
    EXPECT_EQ(window.width(), TPrimaryForm::kDesignWidth);
    EXPECT_EQ(window.GetClientStatus(), CT_TClientState::Disconnected);
    window.SetGroupIndex(2);
    window.SetDayCheckMarketingMessage(46000.5);
    window.RebootPCinSafeMode();
    EXPECT_EQ(window.GetGroupIndex(), 2);
    EXPECT_EQ(window.GetDayCheckMarketingMessage(), 46000.5);
    EXPECT_FALSE(window.GetUpdateStatus());
    EXPECT_FALSE(window.GetAllowDownloadMarketingMessageList());
    EXPECT_FALSE(window.IsVisible());
}

// The recorder the subsystems' tests use keeps every call with its arguments, answers what was
// scripted, and stands in for the window's peers, packet sends and signalling frames.
TEST(RecordingMainForm, RecordsCallsAndAnswersWhatWasScripted) {
    RecordingMainForm form;
    MainFormHandle<IPipeServicesRole> pipes = form.interfaceHandle<IPipeServicesRole>();
    form.script(QStringLiteral("AddNoteToSession"), true);
    form.script(QStringLiteral("SecureSendPackToPeer"), false);
    form.script(QStringLiteral("GetLastHostPwd"), QStringLiteral("secret"));

    EXPECT_TRUE(pipes.get(false, [](IPipeServicesRole& p) { return p.AddNoteToSession("s1", "a note"); }));
    EXPECT_FALSE(pipes.get(true, [](IPipeServicesRole& p) {
        uint64_t channel = 7;
        return p.SecureSendPackToPeer("123456789", PkT_TXT, "|DropPath|/tmp|", channel, false, {}, 3000);
    }));
    std::shared_ptr<IPeer> peer;
    EXPECT_FALSE(form.GetPeer(QStringLiteral("123456789"), peer));
    EXPECT_EQ(form.GetLastHostPwd(QStringLiteral("123456789")), QStringLiteral("secret"));
    form.SendToSocketServer(QStringLiteral("{\"msg\":\"x\"}"));
    form.SetIdList({QStringLiteral("1=true")});
    form.RebootPCinSafeMode();

    EXPECT_EQ(form.Journal.calls(),
              (QStringList{QStringLiteral("AddNoteToSession(s1,a note)"),
                           QStringLiteral("SecureSendPackToPeer(123456789,0,|DropPath|/tmp|,7,false,,3000)"),
                           QStringLiteral("GetPeer(123456789)"), QStringLiteral("GetLastHostPwd(123456789)"),
                           QStringLiteral("SendToSocketServer({\"msg\":\"x\"})"), QStringLiteral("SetIdList(1=true)"),
                           QStringLiteral("RebootPCinSafeMode()")}));
    EXPECT_EQ(form.socketFrames(), QStringList{QStringLiteral("{\"msg\":\"x\"}")});
    EXPECT_EQ(form.idList(), QStringList{QStringLiteral("1=true")});
}

}  // namespace
