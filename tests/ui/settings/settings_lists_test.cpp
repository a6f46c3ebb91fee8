// The lists the settings pages build and edit at once: the restricted ID/IP list (valid entries
// only, identifiers without blanks, duplicates allowed, delete by button and menu), the server,
// codec and quality lists, and the operator-only recording switch and folder button.

#include "foundation/deployment_endpoints.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/ui/settings/settings_fixture.h"
#include "ui/settings/settings_lists.h"

#include <QListWidget>
#include <QStandardItemModel>

namespace {

class SettingsLists : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        Load();
    }
    QStringList Entries() const {
        QStringList entries;
        for (int i = 0; i < W().scListBox_RestrictedIDIP->count(); ++i)
            entries << W().scListBox_RestrictedIDIP->item(i)->text();
        return entries;
    }
    void TypeAndEnter(const QString& text) {
        W().scGPEdit_RestrictIDIP->setText(text);
        QTest::keyClick(W().scGPEdit_RestrictIDIP, Qt::Key_Return);
    }
};

TEST_F(SettingsLists, TheRestrictedListTakesValidEntriesOnly) {
    EXPECT_FALSE(W().scGPGlyphButton_addIPID->isEnabled());
    Button("scGPToggleSwitchRestrictIDIP")->setChecked(true);
    ASSERT_TRUE(W().scGPGlyphButton_addIPID->isEnabled());
    struct Case {
        const char* typed;
        const char* stored;  // null: refused
    } cases[] = {{"192.168.1.1", "192.168.1.1"}, {" 123 456 789 ", "123456789"}, {"123456789", "123456789"},
                 {"256.1.1.1", nullptr},         {"12345678", nullptr},          {"abc", nullptr}};
    QStringList expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        W().scGPEdit_RestrictIDIP->setText(QLatin1String(c.typed));
        W().scGPGlyphButton_addIPID->click();
        if (c.stored)
            expected << QLatin1String(c.stored);
        EXPECT_EQ(Entries(), expected);
        EXPECT_EQ(!W().scGPLabel_NotValidIDIP->isHidden(), c.stored == nullptr);
        EXPECT_EQ(W().scGPEdit_RestrictIDIP->text().isEmpty(), c.stored != nullptr);
    }
    // Enter adds too, and hides the earlier complaint.
    TypeAndEnter(QStringLiteral("10.0.0.1"));
    EXPECT_EQ(Entries().last(), QStringLiteral("10.0.0.1"));
    EXPECT_FALSE(!W().scGPLabel_NotValidIDIP->isHidden());
    EXPECT_TRUE(Flags()._modified);
}

TEST_F(SettingsLists, SelectedEntriesAreDeletedByTheButtonAndTheMenu) {
    W().scListBox_RestrictedIDIP->addItems({QStringLiteral("1.1.1.1"), QStringLiteral("2.2.2.2"), QStringLiteral("3.3.3.3")});
    W().scListBox_RestrictedIDIP->item(0)->setSelected(true);
    W().scListBox_RestrictedIDIP->item(2)->setSelected(true);
    W().scGPGlyphButton_RemovePID->click();
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("2.2.2.2")});
    W().scListBox_RestrictedIDIP->item(0)->setSelected(true);
    QAction* remove = W().scListBox_RestrictedIDIP->findChild<QAction*>(QStringLiteral("Delete1"));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(), QStringLiteral("Delete"));
    remove->trigger();
    EXPECT_TRUE(Entries().isEmpty());
    EXPECT_TRUE(Flags()._modified);
}

TEST_F(SettingsLists, ServerCodecAndQualityLists) {
    QComboBox* servers = W().scGPComboBox_ConnectionServer;
    ASSERT_EQ(servers->count(), 6);
    EXPECT_EQ(servers->itemText(0), QStringLiteral("Automatic"));
    EXPECT_EQ(servers->itemText(1), Deployment::endpoints().europeWebHost + QStringLiteral(" (Europe)"));
    EXPECT_EQ(servers->itemText(2), Deployment::endpoints().northAmericaWebHost + QStringLiteral(" (North America)"));
    auto* model = qobject_cast<QStandardItemModel*>(servers->model());
    ASSERT_NE(model, nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(model->item(i)->isEnabled(), i < 3) << i;
    EXPECT_TRUE(servers->itemText(5).endsWith(QStringLiteral(" (South America)")));

    QComboBox* codecs = W().scGPComboBox_VideoCodec;
    EXPECT_EQ((QStringList{codecs->itemText(0), codecs->itemText(1), codecs->itemText(2)}),
              (QStringList{QStringLiteral("H264"), QStringLiteral("VP9"), QStringLiteral("AV1")}));

    QComboBox* quality = W().scGPComboBox_SpeedSetTuning;
    ASSERT_EQ(quality->count(), 4);
    EXPECT_EQ(quality->itemText(0), QStringLiteral("Best responsiveness (slow connections)"));
    EXPECT_EQ(quality->itemData(3, kSpeedCaptionRole).toString(), QStringLiteral("Higher video quality (sharper)"));
    // A stored choice selects its item; building the list again is no change.
    Store("FQDNServer4", servers->itemText(2));
    Load();
    EXPECT_EQ(servers->currentIndex(), 2);
    CreateSpeedMenu(quality);
    EXPECT_FALSE(AnyFlag());
}

TEST_F(SettingsLists, RecordingIsAnOperatorsOnly) {
    QString askedTitle;
    int asked = 0;
    SettingsPages::Seams seams = Seams();
    seams.chooseFolder = [&](const QString& title, const QString&) {
        ++asked;
        askedTitle = title;
        return QStringLiteral("/srv/recordings");
    };
    Window->settings().setSeams(seams);
    QAbstractButton* path = Button("scGPButton_SelPath");
    ASSERT_NE(path, nullptr);

    Button("scGPToggleSwitch_AllowAutoRec")->setChecked(true);
    EXPECT_FALSE(On("scGPToggleSwitch_AllowAutoRec"));
    path->click();
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(Edit("scGPEdit_CustomRecordingPath")->text().isEmpty());

    LogIn();
    Button("scGPToggleSwitch_AllowAutoRec")->setChecked(true);
    EXPECT_TRUE(On("scGPToggleSwitch_AllowAutoRec"));
    path->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(askedTitle, QStringLiteral("Select Directory"));
    EXPECT_EQ(Edit("scGPEdit_CustomRecordingPath")->text(), QStringLiteral("/srv/recordings/"));
    EXPECT_TRUE(Flags()._modified && Flags()._SouldSendModify);

    // A cancelled question changes nothing; the operator gone, the button switches recording off.
    seams.chooseFolder = [](const QString&, const QString&) { return QString(); };
    Window->settings().setSeams(seams);
    path->click();
    EXPECT_EQ(Edit("scGPEdit_CustomRecordingPath")->text(), QStringLiteral("/srv/recordings/"));
    ResetGlobals();
    path->click();
    EXPECT_FALSE(On("scGPToggleSwitch_AllowAutoRec"));
}

}  // namespace
