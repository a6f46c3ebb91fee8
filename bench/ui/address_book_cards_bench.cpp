// The address book's card view rebuilt as a load leaves it: the old cards freed one by one (the
// window's events run between two frees), then 20 group cards, the first group selected and its
// 15 computer cards three to a row, each with its state glyph, lock picture and menu, and the
// page drawn once. Reported: the time of a rebuild and the longest stretch the main thread spends
// without turning its event loop during it (a zero-time timer notes every turn). A search text is
// set, so that selecting the group shows the lists held instead of asking the web service.

#include "bench/ui/longest_stall.h"
#include "bench/ui/widget_benchmark_main.h"
#include "mainform/address_book_role.h"
#include "mainform/main_form_lifetime.h"
#include "ui/addressbook/address_book.h"
#include "ui/addressbook/address_book_cards.h"
#include "ui/addressbook/address_book_frames.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kGroups = 20;
constexpr int kComputers = 15;

// A window that asks nothing of anyone: the cards' calls land here and are dropped.
class CardBenchWindow final : public IAddressBookRole {
public:
    void SetGroupIndex(int32_t) override {}
    int32_t GetGroupIndex() const override { return 0; }
    void SetGroupOffSet(int32_t) override {}
    int32_t GetGroupOffSet() const override { return 0; }
    void SetComputerIndex(int32_t) override {}
    int32_t GetComputerIndex() const override { return 0; }
    void SetComputerOffSet(int32_t) override {}
    int32_t GetComputerOffSet() const override { return 0; }
    void ConnectToHost(const QString&, const QString&, const QString&, const QString&, const QString&, const QString&,
                       const QString&, const QString&) override {}
    QString GetLastHostPwd(const QString&) override { return {}; }
    void ConnectToAddressBookComputer(const QString&) override {}
    void ToggleComputerDetailsPanel(const QString&) override {}
    void RemoveHostFromAddressBook(const QString&) override {}
    void RemoveHostFromHistory(const QString&, const QString&) override {}
    void wakeonlan(QObject*, const QString&, bool) override {}
    void WakeOnLanAddBookCardClick(const QString&, const QString&, const QString&, const QString&) override {}
    void PopulateScrollBoxGroups() override {}
    void PopulateScrollBoxComputer(const QString&) override {}
    void StartLoadAddressBook(const QString&) override {}
    void StartLoadComputersInGroup() override {}
    bool SendInviteToSession(const QStringList&, CT_TimeUnit, int64_t, const QString&, bool, bool, bool, bool) override {
        return false;
    }
    void ResetIDList() override {}
    void SetIdList(QStringList) override {}
    void PopulateChrono() override {}
};

void FillBook(AddressBook& book) {
    for (int g = 0; g < kGroups; ++g) {
        TGroup2_0 group{.id_group = QStringLiteral("g%1").arg(g), .name_group = QStringLiteral("Support group %1").arg(g),
                        .num_computers = g == 0 ? kComputers : 1};
        book.groups2_0.push_back(group);
        book.FilteredGruppi2_0.push_back(group);
    }
    for (int c = 0; c < kComputers; ++c) {
        TComputer2_0 computer;
        computer.id_remote = QString::number(500000000 + c);
        computer.id_computer = QStringLiteral("c-%1").arg(c);
        computer.id_group = QStringLiteral("g0");
        computer.name = computer.pc_name = QStringLiteral("desk-%1").arg(c);
        computer.organization_name = QStringLiteral("Example Ltd");
        computer.description = QStringLiteral("The reception desk on the second floor, next to the printer %1").arg(c);
        computer.is_host_connected = c % 3 == 0 ? 0 : 1;
        computer.service_remote = c % 5 == 0 ? 1 : 0;
        computer.custom_password = c % 2 == 0 ? QStringLiteral("0123456789abcdef0123456789abcdef") : QString();
        computer.mac_address = QStringLiteral("AA-BB-CC-DD-EE-%1").arg(c, 2, 16, QLatin1Char('0'));
        computer.last_conn = QStringLiteral("2026-03-15T14:30:00Z");
        book.computers2_0.push_back(computer);
        book.FilteredComputer2_0.push_back(computer);
    }
}

void BM_RebuildCardView(benchmark::State& state) {
    auto lifetime = std::make_shared<MainFormLifetime>();
    CardBenchWindow window;
    QWidget page;
    page.resize(1100, 700);
    AddressBook book(&page, AddressBookParts{});
    AddressBookCards cards(book, MainFormHandle<IAddressBookRole>(lifetime, &window));
    book.widgets().SearchBox_Computers->setText(QStringLiteral("desk"));
    FillBook(book);
    page.show();
    cards.PopulateScrollBoxGroups();  // the cards a rebuild replaces
    QApplication::processEvents();
    double stall = 0;
    for (auto _ : state) {
        stall = std::max(stall, LongestStallMs([&] {
                             cards.PopulateScrollBoxGroups();
                             QApplication::processEvents();  // drawn once
                         }));
        if (cards.groupCards().size() != kGroups || cards.computerCards().size() != kComputers)
            state.SkipWithError("the card view is not complete");
    }
    state.counters["groups"] = kGroups;
    state.counters["computers"] = kComputers;
    state.counters["longest_stall_ms"] = stall;
    lifetime->end();
}
BENCHMARK(BM_RebuildCardView)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
