// "Wake on lan" on a row of the history list of a real main window: a host behind this computer's
// public address and in its local network is woken from here. The window's worker broadcasts from
// inside a network namespace this test makes (the test's thread enters it before the window is
// made), and the frames are captured on the other end of its link. Nothing is ever sent on the
// machine's own network.

#include "tests/support/broadcast_capture_namespace.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/ui/dialog_test_support.h"
#include "tests/ui/program_databases.h"
#include "ui/borderless_dialog.h"
#include "ui/history/connection_history.h"
#include "ui/primary_form.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const QString kSent = QStringLiteral("Wake-on-lan|Wake-On-Lan command sent to the computer");

QByteArray MagicPacket() {
    QByteArray packet(6, char(0xFF));
    for (int copy = 0; copy < 16; ++copy)
        packet.append(QByteArray::fromHex("AABBCCDDEEFF"));
    return packet;
}

class HistoryWakeOnLan : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::optional<std::string> why = BroadcastCaptureNamespace::unavailable())
            GTEST_SKIP() << "cannot make a network namespace here: " << *why;
        Network = std::make_unique<BroadcastCaptureNamespace>();
        ASSERT_EQ(Network->problem(), "");
        ASSERT_TRUE(Network->enterOnThisThread()) << "the test's thread could not enter the namespace";
        ASSERT_EQ(Databases.Install(), QString());
        Own = GV_ComputerInfo.get();
        CT_ComputerInfo here = Own;
        here.Ip = QStringLiteral("203.0.113.7");
        here.IpLan = QStringLiteral("192.168.40.10");
        GV_ComputerInfo = here;
        Window = std::make_unique<TPrimaryForm>();
    }
    void TearDown() override {
        Window.reset();
        if (Network) {
            GV_ComputerInfo = Own;
            Network->leaveOnThisThread();
        }
        Network.reset();
    }

    void AddHost(const QString& id, const QString& mac, const QString& publicIp, const QString& lanIp) {
        TDBUser::HistoryHostConnection entry;
        entry.host_id = id;
        entry.Host_computername = QStringLiteral("pc ") + id;
        entry.Host_ip = publicIp;
        entry.Host_lanip = lanIp;
        entry.Last_connection_datetime = QStringLiteral("20260301120000");
        entry.mac_address = mac;
        Databases.User->InsertHistoryHostConnection(entry);
    }
    // The list loaded, the host's row selected, "Wake on lan" chosen from its menu; the message
    // box that followed ("title|text", closed), empty when none came within `waitMs`.
    QString WakeFromTheList(const QString& id, int waitMs = 20000) {
        ConnectionHistory& history = Window->history();
        history.scGPCharGlyphButton_UpdateHistoryClick();
        QTreeWidget* list = history.widgets().scListView_ListCrono;
        QTreeWidgetItem* row = nullptr;
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            if (list->topLevelItem(r)->text(ConnectionHistory::siHostId + 1) == id)
                row = list->topLevelItem(r);
        if (!row)
            return QStringLiteral("no row");
        list->setCurrentItem(row);
        row->setSelected(true);
        if (!history.PopupMenu_ListHistoryPopup())
            return QStringLiteral("no menu");
        QAction* wake = history.PopupMenu_ListHistory()->findChild<QAction*>(QStringLiteral("Wakeonlan1"));
        if (!wake->isEnabled())
            return QStringLiteral("disabled");
        return dialog_test::messageAfter([wake] { wake->trigger(); }, waitMs);
    }

    std::unique_ptr<BroadcastCaptureNamespace> Network;
    ProgramDatabases Databases;
    CT_ComputerInfo Own;
    std::unique_ptr<TPrimaryForm> Window;
};

TEST_F(HistoryWakeOnLan, AnOfflineRowOfThisNetworkIsWokenHereWithEitherSeparator) {
    for (const char* mac : {"AA-BB-CC-DD-EE-FF", "AA:BB:CC:DD:EE:FF"}) {
        SCOPED_TRACE(mac);
        AddHost(QStringLiteral("123456789"), QLatin1String(mac), QStringLiteral("203.0.113.7"), QStringLiteral("192.168.40.77"));
        EXPECT_EQ(WakeFromTheList(QStringLiteral("123456789")), kSent);
        const auto frames = Network->udpFrames(2, 10s);
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].port, 7);
        EXPECT_EQ(frames[1].port, 9);
        for (const auto& frame : frames)
            EXPECT_EQ(frame.payload, MagicPacket());
    }
}

TEST_F(HistoryWakeOnLan, ARowWithoutItsAddressesDoesNothing) {
    AddHost(QStringLiteral("111111111"), QStringLiteral("AA-BB-CC-DD-EE-FF"), QString(), QStringLiteral("192.168.40.77"));
    AddHost(QStringLiteral("222222222"), QStringLiteral("AA-BB-CC-DD-EE-FF"), QStringLiteral("203.0.113.7"), QString());
    AddHost(QStringLiteral("333333333"), QString(), QStringLiteral("203.0.113.7"), QStringLiteral("192.168.40.77"));
    EXPECT_EQ(WakeFromTheList(QStringLiteral("111111111"), 1500), QString());
    EXPECT_EQ(WakeFromTheList(QStringLiteral("222222222"), 1500), QString());
    EXPECT_EQ(WakeFromTheList(QStringLiteral("333333333")), QStringLiteral("disabled")) << "no address to wake";
    EXPECT_TRUE(Network->udpFrames(0, 500ms).empty());
}

}  // namespace
