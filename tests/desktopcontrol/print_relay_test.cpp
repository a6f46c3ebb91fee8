// The print relay between two session components over real clients (the fake library's relay):
// the host offers a spooled file, the controller fetches it chunk by chunk and hands the document
// to its program; the hostile cases (wrong MD5, chunks out of order or out of range, foreign ids
// and peers, a sender that stops answering) are played by feeding the controller's handlers
// directly while the host, stopped, answers nothing.

#include "desktopcontrol/printing/print_relay.h"
#include "tests/support/fake_peer.h"
#include "tests/support/file_helpers.h"
#include "tests/support/manual_clock.h"
#include "tests/support/poll_until.h"
#include "tests/support/session_component_pair.h"
#include "transport/peer.h"

#include <algorithm>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace {

struct Received {
    QString id;
    QString idFile;
    TFileToPrintStatus status;
    QByteArray document;
};

struct Sending {
    QString idFile;
    TFileToPrintStatus status;
    int32_t progress, toSend, sending;
};

class PrintRelay : public SessionComponentPair {
protected:
    void SetUp() override {
        SessionComponentPair::SetUp();
        ASSERT_TRUE(Spool.isValid());
        for (Side* side : {&Host, &Controller})
            side->Peer->UpdateInfo([](TPeerInfo& info) { info.ConnectionStatus = pcCONNECTED; });
        Controller.Control->EditEvents([this](TZRTCDesktopControlEvents& events) {
            events.on<control_event::OnReceiveFileToPrint>([this](const control_event::OnReceiveFileToPrint& E) {
                std::lock_guard lock(Lock);
                Receptions.push_back({E.id, E.idFile, E.Status, E.fileToPrint});
            });
        });
        Host.Control->EditEvents([this](TZRTCDesktopControlEvents& events) {
            events.on<control_event::OnSendingfileToPrint>([this](const control_event::OnSendingfileToPrint& E) {
                std::lock_guard lock(Lock);
                Sendings.push_back({E.idFile, E.Status, E.Progress, E.ToSend, E.Sending});
            });
        });
    }
    void TearDown() override {
        if (HasFailure() && qEnvironmentVariableIsSet("ZR_PRINT_LOGS"))
            std::fprintf(stderr, "HOST:\n%s\nCONTROLLER:\n%s\n", qPrintable(Log(Host)), qPrintable(Log(Controller)));
        // Every fetch ends before the components go: its job left the list.
        for (Side* side : {&Host, &Controller})
            side->Control->RemoveAllFileToPrint();
        EXPECT_TRUE(Wait([this] { return JobsListed() == 0; }));
        SessionComponentPair::TearDown();
        Manual.reset();
    }

    // A clock moved by hand for the rest of the test. It stays until the components have gone
    // with their threads (fetches, log writers), which read it to their end.
    ManualClock& HandClock() {
        Manual.emplace();
        return *Manual;
    }

    template <class Done>
    static bool Wait(Done&& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        return PollUntil(std::forward<Done>(done),
                         [] {
                             QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                             std::this_thread::sleep_for(std::chrono::milliseconds(5));
                         },
                         limit);
    }
    template <class Work>
    static void OffTheMainThread(Work&& work) {
        std::thread(std::forward<Work>(work)).join();
    }

    QString SpoolFile(const QString& name, const QByteArray& content) {
        const QString path = Spool.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(WriteWholeFile(path, content));
        return path;
    }
    static QByteArray Content(qsizetype size, char seed) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char(seed + i * 13 + i / 509);
        return bytes;
    }
    QString Log(Side& side) {
        EXPECT_TRUE(side.Control->DrainLog(std::chrono::seconds(5)));
        QString text;
        for (const QString& name : QDir(LogFolder(side)).entryList({QStringLiteral("ZRTC_DControl_*.log")}, QDir::Files)) {
            QFile file(LogFolder(side) + name);
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }
    bool LogShows(Side& side, const QString& text) {
        return Wait([&] { return Log(side).contains(text); }, std::chrono::seconds(10));
    }
    // Whether either side put the text command on its command channel (its log names a received
    // text by its word alone).
    bool SentOnWire(const QString& text) {
        const std::string wire = "0" + text.toStdString();
        return Wait(
            [&] {
                const std::vector<FakeRtcSent> sent = Rtc->SentMessages();
                return std::any_of(sent.begin(), sent.end(), [&](const FakeRtcSent& s) { return s.Data == wire; });
            },
            std::chrono::seconds(10));
    }
    std::vector<Received> ReceptionsOf(TFileToPrintStatus status) {
        std::lock_guard lock(Lock);
        std::vector<Received> found;
        for (const Received& r : Receptions)
            if (r.status == status)
                found.push_back(r);
        return found;
    }
    std::vector<Sending> SendingsSoFar() {
        std::lock_guard lock(Lock);
        return Sendings;
    }
    // A sending job of the host for the controller, listed as the offer thread lists it.
    TPrintJob HostJob(const QString& path) {
        const TPrintJob job = TTFileToPrint::ForSending(Host.Peer, path);
        EXPECT_TRUE(job->Error().isEmpty()) << job->Error().toStdString();
        EXPECT_TRUE(Host.Control->AddFileToPrint(job));
        return job;
    }
    // The controller takes an offer of the host, as its dispatcher does for "CRMFTP".
    void ControllerAccepts(const QString& idFile, int64_t size, int32_t count) {
        OffTheMainThread([&] { Controller.Control->DoRequestFileToPrint(QString::fromLatin1(kHostId), idFile, size, count); });
    }
    // A chunk as the controller's client hands it on, from the host's peer or another.
    void ChunkArrives(const QString& idFile, int32_t chunk, int32_t length, const QString& md5, const QByteArray& bytes,
                      std::shared_ptr<IPeer> from = nullptr) {
        if (!from)
            from = Controller.Peer;
        OffTheMainThread([&] { Controller.Control->ClientWebRTCReceiveFileToPrint(from, idFile, chunk, 1, length, md5, bytes); });
    }
    static QString Md5(const QByteArray& bytes) {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
    }
    TPrintJob ReceivingJob(const QString& idFile) {
        return Controller.Control->Printing().Jobs().Find(idFile, TPrintRole::Receiving);
    }
    // The jobs both sides list, sending and receiving.
    int JobsListed() {
        return Host.Control->Printing().Jobs().Count() + Controller.Control->Printing().Jobs().Count();
    }

    QTemporaryDir Spool;
    std::optional<ManualClock> Manual;
    std::mutex Lock;  // guards Receptions and Sendings
    std::vector<Received> Receptions;
    std::vector<Sending> Sendings;
};

TEST_F(PrintRelay, ASpooledFileArrivesWholeAndTheSenderCleansUp) {
    const struct {
        qsizetype size;
        int32_t chunks;
    } rows[] = {{250000, 3}, {102400, 1}, {102401, 2}, {26 * 102400 - 5, 26}};  // the last: more chunks than asked ahead
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size);
        const QByteArray content = Content(row.size, char(row.size));
        const QString path = SpoolFile(QStringLiteral("job%1.prn").arg(row.size), content);
        const size_t before = ReceptionsOf(TFileToPrintStatus::Complete).size();
        EXPECT_TRUE(Host.Control->SendFileToControlPrinter(QString::fromLatin1(kControllerId), path));
        ASSERT_TRUE(Wait([&] { return ReceptionsOf(TFileToPrintStatus::Complete).size() == before + 1; }));
        const Received done = ReceptionsOf(TFileToPrintStatus::Complete).back();
        EXPECT_EQ(done.id, QString::fromLatin1(kHostId));
        EXPECT_EQ(done.document, content);
        EXPECT_TRUE(LogShows(Host, QStringLiteral("|CRMFTP|") + done.idFile + QStringLiteral("|%1|%2|").arg(row.size).arg(row.chunks)));
        // The sender drops the job and its spool file on "ERFTP" 'O' and tells its program.
        ASSERT_TRUE(Wait([&] { return !QFileInfo::exists(path) && JobsListed() == 0; }));
        ASSERT_TRUE(Wait([&] {
            const auto s = SendingsSoFar();
            return !s.empty() && s.back().status == TFileToPrintStatus::Complete;
        }));
        const Sending last = SendingsSoFar().back();
        EXPECT_EQ(last.idFile, done.idFile);
        EXPECT_EQ(last.progress, 0);
        EXPECT_EQ(last.toSend, 0);
        EXPECT_EQ(last.sending, 0);
        EXPECT_EQ(Host.Control->FileToPrintTotalToSend(), 0);
        EXPECT_EQ(Host.Control->FileToPrintActualSending(), 0);
    }
    // The program heard of the offer and of each chunk before the end.
    const auto sent = SendingsSoFar();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const Sending& s) { return s.status == TFileToPrintStatus::Queded; }), 4);
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const Sending& s) { return s.status == TFileToPrintStatus::Sending; }), 32);
}

TEST_F(PrintRelay, ASessionsJobsAreItsOwnThroughAnotherSessionsLife) {
    const QByteArray content = Content(130000, 'k');
    const QString path = SpoolFile(QStringLiteral("kept.prn"), content);
    const TPrintJob job = HostJob(path);
    // Another session of the program starts and ends while the host's job waits.
    std::shared_ptr<TZRTCDesktopControl> other = TZRTCDesktopControl::Create();
    EXPECT_EQ(other->Printing().Jobs().Count(), 0);
    EXPECT_EQ(other->Printing().Job(job->ID()), nullptr);
    const std::weak_ptr<TZRTCDesktopControl> gone = other;
    other.reset();
    ASSERT_TRUE(Wait([&] { return gone.expired(); }));
    EXPECT_EQ(Host.Control->Printing().Job(job->ID()), job);
    EXPECT_EQ(Controller.Control->Printing().Jobs().Count(), 0);
    // The job still goes to the controller whole.
    ControllerAccepts(job->ID(), content.size(), 2);
    ASSERT_TRUE(Wait([&] { return ReceptionsOf(TFileToPrintStatus::Complete).size() == 1; }));
    EXPECT_EQ(ReceptionsOf(TFileToPrintStatus::Complete).front().document, content);
}

TEST_F(PrintRelay, EmptyMissingAndOversizedFilesAreNeverOffered) {
    EXPECT_FALSE(Host.Control->SendFileToControlPrinter(QString::fromLatin1(kControllerId), Spool.path() + QStringLiteral("/none.prn")));
    const QString empty = SpoolFile(QStringLiteral("empty.prn"), QByteArray());
    EXPECT_TRUE(Host.Control->SendFileToControlPrinter(QString::fromLatin1(kControllerId), empty));
    EXPECT_TRUE(LogShows(Host, QStringLiteral(" : FileR size 0")));
    // One byte past what three digits of chunks can number: sparse, so it costs no disk.
    const QString big = Spool.path() + QStringLiteral("/big.prn");
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(int64_t(kMaxPrintChunks) * kPrintChunkSize + 1));
    }
    EXPECT_TRUE(Host.Control->SendFileToControlPrinter(QString::fromLatin1(kControllerId), big));
    EXPECT_TRUE(LogShows(Host, QStringLiteral("too big to print: 1000 chunks")));
    EXPECT_EQ(JobsListed(), 0);
    EXPECT_FALSE(Log(Host).contains(QStringLiteral("|CRMFTP|")));
    EXPECT_FALSE(Log(Controller).contains(QStringLiteral("CRMFTP")));
}

TEST_F(PrintRelay, AChunkWithAWrongMd5KeepsThePositionUntilTheFetchGivesUp) {
    ManualClock& clock = HandClock();
    // The host, stopped, lists a job but answers no chunk request: the test plays its chunks.
    Host.Control->StopSendFileToControlPrinter();
    const QByteArray content = Content(1000, 'x');
    const QString path = SpoolFile(QStringLiteral("md5.prn"), content);
    const TPrintJob sent = HostJob(path);
    ControllerAccepts(sent->ID(), content.size(), 1);
    ASSERT_TRUE(SentOnWire(QStringLiteral("|CSMFTP|") + sent->ID() + QStringLiteral("|1|")));
    ChunkArrives(sent->ID(), 1, int32_t(content.size()), Md5(content.left(999) + 'y'), content);
    EXPECT_TRUE(LogShows(Controller, QStringLiteral("[ClientWebRTCReceiveFileToPrint] Receive : ") + sent->ID() + QStringLiteral(" not check ")));
    ASSERT_NE(ReceivingJob(sent->ID()), nullptr);
    EXPECT_EQ(ReceivingJob(sent->ID())->GetPosition(), 0);
    clock.advance(kPrintChunkWait + std::chrono::milliseconds(100));
    // The receiver answers 'E'; the sender, stopped or not, drops the job and its spool file.
    EXPECT_TRUE(LogShows(Host, QStringLiteral("[ClientWebRTCReceiveData]: Error ") + sent->ID()));
    EXPECT_TRUE(Wait([&] { return !QFileInfo::exists(path) && JobsListed() == 0; }));
    EXPECT_TRUE(ReceptionsOf(TFileToPrintStatus::Complete).empty());
    // Whoever shows the reception hears that it failed.
    ASSERT_EQ(ReceptionsOf(TFileToPrintStatus::Error).size(), 1u);
    EXPECT_EQ(ReceptionsOf(TFileToPrintStatus::Error).front().idFile, sent->ID());
}

TEST_F(PrintRelay, ChunksAnsweredOutOfOrderAreAskedForAgainAndTheDocumentArrivesWhole) {
    ManualClock& clock = HandClock();
    // The host, stopped, answers nothing: the test plays a sender that answers out of order.
    Host.Control->StopSendFileToControlPrinter();
    const QByteArray content = Content(3 * kPrintChunkSize - 10, 'o');
    const QString idFile = QStringLiteral("o20260315100000000");
    const auto chunk = [&](int32_t n) { return content.mid((n - 1) * kPrintChunkSize, kPrintChunkSize); };
    const auto answer = [&](int32_t n) {
        ChunkArrives(idFile, n, int32_t(chunk(n).size()), Md5(chunk(n)), chunk(n));
    };
    ControllerAccepts(idFile, content.size(), 3);
    // All three are asked for before the first comes.
    for (int32_t n = 1; n <= 3; ++n)
        ASSERT_TRUE(SentOnWire(QStringLiteral("|CSMFTP|%1|%2|").arg(idFile).arg(n)));
    answer(2);  // not the next: dropped
    answer(1);
    answer(3);  // not the next either, chunk 2 being lost
    ASSERT_TRUE(Wait([&] { const auto job = ReceivingJob(idFile); return job && job->GetPosition() == 1; }));
    const std::string again = "0|CSMFTP|" + idFile.toStdString() + "|2|";
    const auto asked = [&] {
        const std::vector<FakeRtcSent> sent = Rtc->SentMessages();
        return std::count_if(sent.begin(), sent.end(), [&](const FakeRtcSent& s) { return s.Data == again; });
    };
    EXPECT_EQ(asked(), 1);
    clock.advance(kPrintChunkAskAgain + std::chrono::milliseconds(10));
    ASSERT_TRUE(Wait([&] { return asked() == 2; }));
    answer(2);
    // From then on one at a time: chunk 3 is asked for again once chunk 2 is in.
    const std::string third = "0|CSMFTP|" + idFile.toStdString() + "|3|";
    ASSERT_TRUE(Wait([&] {
        const std::vector<FakeRtcSent> sent = Rtc->SentMessages();
        return std::count_if(sent.begin(), sent.end(), [&](const FakeRtcSent& s) { return s.Data == third; }) == 2;
    }));
    answer(3);
    ASSERT_TRUE(Wait([&] { return ReceptionsOf(TFileToPrintStatus::Complete).size() == 1; }));
    EXPECT_EQ(ReceptionsOf(TFileToPrintStatus::Complete).front().document, content);
    EXPECT_TRUE(SentOnWire(QStringLiteral("|ERFTP|") + idFile + QStringLiteral("|O|")));
}

TEST_F(PrintRelay, HostileChunksAreDroppedAndNeverGrowTheDocument) {
    ManualClock& clock = HandClock();
    Host.Control->StopSendFileToControlPrinter();
    const QByteArray content = Content(3 * kPrintChunkSize, 'h');
    const QString idFile = QStringLiteral("a20260315100000000");
    ControllerAccepts(idFile, content.size(), 3);
    ASSERT_NE(ReceivingJob(idFile), nullptr);
    const QByteArray first = content.left(kPrintChunkSize);
    const QByteArray third = content.right(kPrintChunkSize);
    const QByteArray tooLong = content.left(kPrintChunkSize + 1);
    const auto stranger = std::make_shared<FakePeer>(QStringLiteral("999888777"), QStringLiteral("PC"), 40800001);
    const struct {
        const char* name;
        int32_t chunk;
        QByteArray bytes;
        std::shared_ptr<IPeer> from;
    } rows[] = {
        {"out of order", 3, third, nullptr},
        {"number zero", 0, first, nullptr},
        {"number past the count", 4, first, nullptr},
        {"longer than a chunk", 1, tooLong, nullptr},
        {"from a peer that was not offered it", 1, first, stranger},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ChunkArrives(idFile, row.chunk, int32_t(row.bytes.size()), Md5(row.bytes), row.bytes, row.from);
        ASSERT_NE(ReceivingJob(idFile), nullptr);
        EXPECT_EQ(ReceivingJob(idFile)->GetPosition(), 0);
        EXPECT_TRUE(ReceivingJob(idFile)->FileW().isEmpty());
    }
    // The chunk asked for is taken.
    ChunkArrives(idFile, 1, int32_t(first.size()), Md5(first), first);
    ASSERT_TRUE(Wait([&] { const auto job = ReceivingJob(idFile); return job && job->GetPosition() == 1; }));
    // A sender that then goes quiet does not keep the document in memory.
    ASSERT_TRUE(SentOnWire(QStringLiteral("|CSMFTP|") + idFile + QStringLiteral("|2|")));
    clock.advance(kPrintChunkWait + std::chrono::milliseconds(100));
    EXPECT_TRUE(Wait([&] { return JobsListed() == 0; }));
}

TEST_F(PrintRelay, OffersThatCannotBeFetchedAreRefusedWithAnError) {
    const struct {
        const char* name;
        QString text;
    } rows[] = {
        {"id escaping a folder", QStringLiteral("|CRMFTP|../../../etc/passwd|100|1|")},
        {"no chunks", QStringLiteral("|CRMFTP|b20260315100000000|0|0|")},
        {"count not the size's", QStringLiteral("|CRMFTP|c20260315100000000|100|7|")},
        {"more chunks than the packet numbers", QStringLiteral("|CRMFTP|d20260315100000000|102297601|1000|")},
        {"size not a number", QStringLiteral("|CRMFTP|e20260315100000000|1e9|1|")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Host.Peer->SendDataToPeer(row.text));
        const QString id = row.text.section(QLatin1Char('|'), 2, 2);
        EXPECT_TRUE(SentOnWire(QStringLiteral("|ERFTP|") + id + QStringLiteral("|E|")));
    }
    EXPECT_EQ(JobsListed(), 0);
    EXPECT_TRUE(ReceptionsOf(TFileToPrintStatus::Sending).empty());
}

TEST_F(PrintRelay, AbortDuringAFetchEndsItSilently) {
    Host.Control->StopSendFileToControlPrinter();
    const QString idFile = QStringLiteral("f20260315100000000");
    ControllerAccepts(idFile, 500, 1);
    ASSERT_TRUE(SentOnWire(QStringLiteral("|CSMFTP|") + idFile + QStringLiteral("|1|")));
    ASSERT_TRUE(Host.Peer->SendDataToPeer(QStringLiteral("|AFTP|")));
    EXPECT_TRUE(Wait([&] { return JobsListed() == 0; }));
    // Whoever shows the reception hears that the document will not come.
    EXPECT_TRUE(Wait([&] {
        const auto aborted = ReceptionsOf(TFileToPrintStatus::Aborted);
        return aborted.size() == 1 && aborted.front().idFile == idFile;
    }));
    // The fetch ends, so the next offer is fetched (at once, or as soon as the fetch has seen the
    // abort), and nothing went back for the first.
    const QString next = QStringLiteral("g20260315100000000");
    ControllerAccepts(next, 500, 1);
    EXPECT_TRUE(Wait([&] { return ReceptionsOf(TFileToPrintStatus::Sending).size() == 2; }));
    EXPECT_TRUE(SentOnWire(QStringLiteral("|CSMFTP|") + next + QStringLiteral("|1|")));
    EXPECT_FALSE(Log(Host).contains(QStringLiteral("|ERFTP|") + idFile));
}

TEST_F(PrintRelay, StopTellsEachPeerOnceAndRemovesEveryJobAndFile) {
    const QString a = SpoolFile(QStringLiteral("a.prn"), Content(10, 'a'));
    const QString b = SpoolFile(QStringLiteral("b.prn"), Content(20, 'b'));
    HostJob(a);
    HostJob(b);
    Host.Control->StopSendFileToControlPrinter();
    EXPECT_EQ(JobsListed(), 0);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_TRUE(LogShows(Controller, QStringLiteral("[ClientWebRTCReceiveData]: 111222333 |AFTP| of ")));
    EXPECT_EQ(Log(Controller).count(QStringLiteral("[ClientWebRTCReceiveData]: 111222333 |AFTP| of ")), 1);
    // While stopped, offers are refused; a start allows them again.
    const QString c = SpoolFile(QStringLiteral("c.prn"), Content(30, 'c'));
    EXPECT_FALSE(Host.Control->SendFileToControlPrinter(QString::fromLatin1(kControllerId), c));
    Host.Control->StartSendFileToControlPrinter();
    EXPECT_TRUE(Host.Control->SendFileToControlPrinter(QString::fromLatin1(kControllerId), c));
    EXPECT_TRUE(Wait([&] { return ReceptionsOf(TFileToPrintStatus::Complete).size() == 1; }));
}

TEST_F(PrintRelay, AnAbortFromTheReceiverRemovesItsJobsAndTheirSpoolFiles) {
    Host.Control->StopSendFileToControlPrinter();  // the jobs stay listed: no chunk is asked for
    // A job of the host for a third peer is not the controller's to abort.
    TPeerValues values;
    values.Device = QStringLiteral("PC");
    const auto third = std::dynamic_pointer_cast<TPeer>(
        Host.Client->AddPeer(QStringLiteral("999888777"), Host.Client->FindEndPoint(), true, values));
    ASSERT_NE(third, nullptr);
    const QString other = SpoolFile(QStringLiteral("other.prn"), Content(30, 'o'));
    const TPrintJob kept = TTFileToPrint::ForSending(third, other);
    ASSERT_TRUE(Host.Control->AddFileToPrint(kept));
    const struct {
        const char* name;
        std::function<void()> abort;
        QString logged;
    } rows[] = {
        {"the receiver's word", [&] { ASSERT_TRUE(Controller.Peer->SendDataToPeer(QStringLiteral("|AFTP|"))); },
         QStringLiteral("[ClientWebRTCReceiveData]: delete FileToPrint ")},
        {"the program's abort", [&] { Host.Control->DoAbortFilteToPrint(QString::fromLatin1(kControllerId)); },
         QStringLiteral("[DoAbortFilteToPrint] delete FileToPrint ")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString a = SpoolFile(QStringLiteral("a.prn"), Content(10, 'a'));
        const QString b = SpoolFile(QStringLiteral("b.prn"), Content(20, 'b'));
        const TPrintJob first = HostJob(a);
        HostJob(b);
        row.abort();
        EXPECT_TRUE(Wait([&] { return JobsListed() == 1; }));
        EXPECT_TRUE(Wait([&] { return !QFileInfo::exists(a) && !QFileInfo::exists(b); }));
        EXPECT_TRUE(LogShows(Host, row.logged + first->ID() + QLatin1Char(' ') + a));
    }
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_EQ(Host.Control->Printing().Jobs().Find(kept->ID(), TPrintRole::Sending), kept);
}

TEST_F(PrintRelay, OffersOfOnePeerAreBoundedAndTheExcessRefused) {
    HandClock();                                   // the running fetch waits, never times out
    Host.Control->StopSendFileToControlPrinter();  // and its chunk never comes
    const auto id = [](int i) { return QStringLiteral("q%1").arg(i, 17, 10, QLatin1Char('0')); };
    for (int i = 0; i < kMaxPrintOffersPerPeer; ++i)
        ControllerAccepts(id(i), 500, 1);
    EXPECT_EQ(JobsListed(), kMaxPrintOffersPerPeer);
    EXPECT_EQ(ReceptionsOf(TFileToPrintStatus::Queded).size(), size_t(kMaxPrintOffersPerPeer - 1));
    // One more is refused, logged, and the host told, so that it drops its job.
    const QString excess = id(kMaxPrintOffersPerPeer);
    ControllerAccepts(excess, 500, 1);
    EXPECT_EQ(JobsListed(), kMaxPrintOffersPerPeer);
    EXPECT_EQ(ReceptionsOf(TFileToPrintStatus::Queded).size(), size_t(kMaxPrintOffersPerPeer - 1));
    EXPECT_TRUE(LogShows(Controller, QStringLiteral("refused file to print ") + excess));
    EXPECT_TRUE(SentOnWire(QStringLiteral("|ERFTP|") + excess + QStringLiteral("|E|")));
    // Another peer's offer still queues.
    TPeerValues values;
    values.Device = QStringLiteral("PC");
    ASSERT_NE(Controller.Client->AddPeer(QStringLiteral("999888777"), Controller.Client->FindEndPoint(), false, values), nullptr);
    const QString others = QStringLiteral("r20260315100000000");
    OffTheMainThread([&] { Controller.Control->DoRequestFileToPrint(QStringLiteral("999888777"), others, 500, 1); });
    EXPECT_EQ(JobsListed(), kMaxPrintOffersPerPeer + 1);
    EXPECT_EQ(ReceptionsOf(TFileToPrintStatus::Queded).back().idFile, others);
}

TEST_F(PrintRelay, ASecondOfferWaitsForTheFetchAndIsFetchedAfterIt) {
    ManualClock& clock = HandClock();
    Host.Control->StopSendFileToControlPrinter();  // the first offer's chunks never come
    // Not a character the host draws for its ids: the manual clock gives both the same time.
    const QString first = QStringLiteral("-20260315100000000");
    ControllerAccepts(first, 500, 1);
    ASSERT_TRUE(SentOnWire(QStringLiteral("|CSMFTP|") + first + QStringLiteral("|1|")));
    Host.Control->StartSendFileToControlPrinter();
    const QByteArray content = Content(150000, 's');
    const TPrintJob second = HostJob(SpoolFile(QStringLiteral("second.prn"), content));
    ControllerAccepts(second->ID(), content.size(), 2);
    {
        const auto queued = ReceptionsOf(TFileToPrintStatus::Queded);
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued.front().idFile, second->ID());
    }
    clock.advance(kPrintChunkWait + std::chrono::milliseconds(100));
    ASSERT_TRUE(Wait([&] { return ReceptionsOf(TFileToPrintStatus::Complete).size() == 1; }));
    EXPECT_EQ(ReceptionsOf(TFileToPrintStatus::Complete).front().document, content);
    EXPECT_EQ(ReceptionsOf(TFileToPrintStatus::Sending).back().idFile, second->ID());
}

TEST_F(PrintRelay, AnOfferWhileThisSideSendsIsFetchedAtOnce) {
    // The controller prints to the host meanwhile: its own sending job is in the list.
    const TPrintJob own = TTFileToPrint::ForSending(Controller.Peer, SpoolFile(QStringLiteral("own.prn"), Content(10, 'o')));
    ASSERT_TRUE(Controller.Control->AddFileToPrint(own));
    const QByteArray content = Content(120000, 'w');
    EXPECT_TRUE(Host.Control->SendFileToControlPrinter(QString::fromLatin1(kControllerId), SpoolFile(QStringLiteral("w.prn"), content)));
    ASSERT_TRUE(Wait([&] { return ReceptionsOf(TFileToPrintStatus::Complete).size() == 1; }));
    EXPECT_EQ(ReceptionsOf(TFileToPrintStatus::Complete).front().document, content);
    EXPECT_TRUE(ReceptionsOf(TFileToPrintStatus::Queded).empty());
    EXPECT_EQ(Controller.Control->Printing().Jobs().Find(own->ID(), TPrintRole::Sending), own);
}

}  // namespace

namespace {

TEST_F(PrintRelay, TheInComponentFetchHandsTheDocumentOverOnTheMainThread) {
    const QByteArray content = Content(210000, 'm');
    const QString path = SpoolFile(QStringLiteral("m.prn"), content);
    const TPrintJob sent = HostJob(path);
    std::atomic<bool> onMain{false};
    Controller.Control->EditEvents([&](TZRTCDesktopControlEvents& events) {
        events.on<control_event::OnReceiveFileToPrint>([this, &onMain](const control_event::OnReceiveFileToPrint& E) {
            if (E.Status == TFileToPrintStatus::Complete)
                onMain.store(QThread::currentThread() == QCoreApplication::instance()->thread());
            std::lock_guard lock(Lock);
            Receptions.push_back({E.id, E.idFile, E.Status, E.fileToPrint});
        });
    });
    OffTheMainThread([&] {
        Controller.Control->DoRequestChunkFileToPrint(QString::fromLatin1(kHostId), sent->ID(), content.size(), 3);
    });
    ASSERT_TRUE(Wait([&] { return ReceptionsOf(TFileToPrintStatus::Complete).size() == 1; }));
    EXPECT_EQ(ReceptionsOf(TFileToPrintStatus::Complete).front().document, content);
    EXPECT_TRUE(onMain.load());
    EXPECT_TRUE(Wait([&] { return !QFileInfo::exists(path) && JobsListed() == 0; }));
}

}  // namespace
