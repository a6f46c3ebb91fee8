#include "tests/ui/gallery/screen_walk.h"
#include "apps/chat/chat_rooms.h"
#include "apps/chat/chat_window.h"
#include "apps/desktopviewer/viewer_main_window.h"
#include "apps/fileviewer/file_viewer_window.h"
#include "apps/fileviewer/transfer_table.h"
#include "apps/inbox/inbox_window.h"

#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "tests/support/fake_rtc_library.h"
#include "tests/support/qt_pump_until.h"
#include "tests/support/web_api_at_local_service.h"
#include "ui/accounts/insert_new_account_form.h"
#include "ui/accounts/manage_accounts_form.h"
#include "ui/accounts/otp_code_request_form.h"
#include "ui/connection_progress_form.h"
#include "ui/fade_message_form.h"
#include "ui/form_translation.h"
#include "ui/general_request.h"
#include "ui/home/request_client_custom_password.h"
#include "ui/incoming_connection_prompt.h"
#include "ui/kit/program_icons.h"
#include "ui/message_functions.h"
#include "ui/primary_form.h"
#include "ui/procedures_info_form.h"
#include "ui/request_password_form.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/two_factor_auth_form.h"
#include "ui/validity_request_form.h"
#include "ui/viewer/zrtc_win_viewer.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// Shows a window of its own, freed when the walk closes it, and keeps it over the main window: a
// bare X server has no window manager to keep it in front when the main window raises itself.
void ShowOnTop(QWidget* Window) {
    Window->setAttribute(Qt::WA_DeleteOnClose);
    Window->show();
    auto* keepOnTop = new QTimer(Window);
    QObject::connect(keepOnTop, &QTimer::timeout, Window, [Window] { Window->raise(); });
    keepOnTop->start(50);
}

using namespace std::chrono_literals;

// Long enough for a shown window to be laid out, painted and mapped by the X server.
constexpr auto kSettle = 250ms;

QWidgetList VisibleWindows() {
    QWidgetList shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            shown << widget;
    return shown;
}

void Settle() {
    const auto until = std::chrono::steady_clock::now() + kSettle;
    PumpQtUntil([&] { return std::chrono::steady_clock::now() >= until; }, kSettle + 1s);
}

// "scGPCharGlyphButton_FileFolder" -> "file-folder".
QString ScreenWord(QString Name) {
    Name = Name.section(QLatin1Char('_'), -1);
    QString word;
    for (const QChar c : Name) {
        if (c.isUpper() && !word.isEmpty() && !word.endsWith(QLatin1Char('-')))
            word += QLatin1Char('-');
        word += c.toLower();
    }
    return word;
}

}  // namespace

ScreenWalk::ScreenWalk() = default;

ScreenWalk::~ScreenWalk() {
    if (FWindow) {
        FWindow->hide();
        FWindow.reset();
    }
    RtcLibraryFolder = QString();
    GV_ProgramLogPath = QString();
    GV_ProgramDataFolder = QString();
    GV_LanguageIni = nullptr;
}

QStringList ScreenWalk::Languages() {
    QStringList languages;
    for (const QString& entry : QDir(QStringLiteral(":/rcdata")).entryList())
        if (entry.startsWith(QLatin1String("Lang")))
            languages << entry.mid(4);
    languages.removeAll(QStringLiteral("English"));
    languages.prepend(QStringLiteral("English"));
    return languages;
}

QString ScreenWalk::Start(const QString& Language) {
    if (const std::string failed = StartLocalService(); !failed.empty())
        return QString::fromStdString(failed);
    if (const QString failed = FDatabases.Install(); !failed.isEmpty())
        return QStringLiteral("the databases: ") + failed;
    FDatabases.User->SetConfigValue(QStringLiteral("LanguageFile"), Language, 0);
    GV_WebSocketHost = QStringLiteral("127.0.0.1");
    GV_WebSocketPort = Service.port();
    GV_WebSocketPath = QStringLiteral("/socket/websocket");
    PointWebApiAtLocalService(Service.port());
    GV_MultiUser = false;
    GV_AppTerminating = false;
    GV_ProgramLogPath = FLogs.path() + QLatin1Char('/');
    GV_ProgramDataFolder = ProgramFolder.path() + QLatin1Char('/');
    RtcLibraryFolder = QString::fromLocal8Bit(FakeRtcLibraryFolder());

    // As the program's start does.
    QApplication::setWindowIcon(ProgramWindowIcon());
    FWindow = std::make_unique<TPrimaryForm>();
    PrimaryFormCreateSeams seams;
    seams.otherInstances.otherInstances = [] { return QStringList(); };
    seams.endProcess = [] {};
    // As when the pipe bridge is up: the window raises itself once, at its first show, not ten
    // seconds later over whatever screen the walk has opened by then.
    seams.bridgeRegistered = [] { return true; };
    FWindow->FormCreate(seams);
    FWindow->setCloseSeams({.endProcess = [] {}});
    // The walk leaves the settings unchanged; should a page think otherwise, leaving it goes on.
    FWindow->setQuestions([](const QString&, const QString&) { return true; });
    FWindow->show();
    if (GV_sCurrentLanguageName.get() != Language)
        return QStringLiteral("the window started in ") + GV_sCurrentLanguageName.get() + QStringLiteral(", not in ") + Language;
    // The status bar says whether the window reached the service; the pictures show it either way.
    PumpQtUntil([&] { return FWindow->GetClientStatus() == CT_TClientState::Connected; }, 10s);
    return {};
}

void ScreenWalk::ShootMainWindow(const QString& Screen, const Visit& Visit) {
    Settle();
    Visit(Screen, *FWindow);
}

void ScreenWalk::Shoot(const QString& Screen, const Visit& Visit, const std::function<void()>& Open) {
    const QWidgetList before = VisibleWindows();
    QPointer<QWidget> found;
    bool shot = false;
    auto seen = std::chrono::steady_clock::time_point{};
    QTimer poll;
    poll.setInterval(25);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (shot)
            return;
        if (!found) {
            for (QWidget* window : VisibleWindows())
                if (!before.contains(window) && !qobject_cast<QMenu*>(window)) {
                    found = window;
                    seen = std::chrono::steady_clock::now();
                }
            return;
        }
        if (std::chrono::steady_clock::now() - seen < kSettle)
            return;
        shot = true;
        Visit(Screen, *found);
        if (auto* dialog = qobject_cast<QDialog*>(found.data()))
            dialog->reject();
        else
            found->close();
    });
    poll.start();
    // A modal screen runs its own loop inside Open, where the timer above finds and closes it.
    Open();
    PumpQtUntil([&] { return shot; }, 5s);
    poll.stop();
    if (!shot)
        qWarning("the screen %s did not open", qPrintable(Screen));
}

// The chat, the invitations and the file transfers, companion programs' windows, each with what
// a session gives it to show.
void ScreenWalk::ShootCompanions(const Visit& Visit) {
    ChatRooms rooms(QStringLiteral("987654321"));
    rooms.open(QStringLiteral("123456789"), ChatWords::RoomKind::Controller);
    rooms.received({.time = QStringLiteral("10:02"), .text = QStringLiteral("Hello, can you see my screen?"),
                    .sender = QStringLiteral("123456789")},
                   true);
    Shoot(QStringLiteral("companion-chat"), Visit, [&] {
        auto* shown = new ChatWindow(rooms, {});
        shown->sync();
        ShowOnTop(shown);
    });
    Shoot(QStringLiteral("companion-inbox"), Visit, [&] {
        auto* shown = new InboxWindow({});
        shown->showInvites({{.id = QStringLiteral("7"), .code = QStringLiteral("A1B2"), .note = QStringLiteral("Printer setup"),
                             .remoteIdFrom = QStringLiteral("123456789"), .arrivalDate = QStringLiteral("2026-12-15 09:30")}});
        ShowOnTop(shown);
    });
    // One transfer of each kind a session shows: running each way, waiting, done, and cut off by
    // a controller that left.
    Shoot(QStringLiteral("companion-file-transfers"), Visit, [&] {
        using FileViewerWords::Direction;
        struct Sample {
            const char* name;
            const char* peer;
            Direction direction;
            const char* status;
            int progress;
            qint64 size;
        };
        static constexpr Sample kSamples[] = {
            {"Quarterly report 2026.pdf", "123456789", Direction::Receive, "TRANSFERING", 64, 3'481'230},
            {"holiday-photos.zip", "123456789", Direction::Send, "TRANSFERING", 23, 157'286'400},
            {"notes.txt", "123456789", Direction::Receive, "COMPLETED", 100, 2'048},
            {"setup-log.txt", "123456789", Direction::Send, "WAITING", 0, 81'920},
            {"presentation.odp", "555444333", Direction::Receive, "TRANSFERING", 41, 12'582'912},
        };
        auto* transfers = new TransferTable;
        for (const Sample& sample : kSamples)
            transfers->apply({.idFile = QString::fromUtf8(sample.name),
                              .fileName = QString::fromUtf8(sample.name),
                              .destination = QStringLiteral("C:\\home\\user\\Downloads"),
                              .peer = QString::fromLatin1(sample.peer),
                              .direction = sample.direction,
                              .status = QString::fromLatin1(sample.status),
                              .progress = sample.progress,
                              .size = sample.size});
        transfers->peerLeft(QStringLiteral("555444333"));
        auto* shown = new FileViewerWindow(*transfers, {});
        transfers->setParent(shown);
        ShowOnTop(shown);
    });
}

void ScreenWalk::Walk(const Visit& Visit) {
    TPrimaryForm& window = *FWindow;
    PrimaryFormWidgets& w = window.widgets();

    w.scGPCharGlyphButton_ControlloRemoto->click();
    ShootMainWindow(QStringLiteral("main-home"), Visit);
    w.scGPCharGlyphButton_Anonymous->click();
    ShootMainWindow(QStringLiteral("main-login"), Visit);
    w.PGV_Main->setCurrentWidget(w.Page_Rubrica);
    ShootMainWindow(QStringLiteral("main-address-book"), Visit);
    w.PGV_Main->setCurrentWidget(w.Page_Cronologia);
    ShootMainWindow(QStringLiteral("main-history"), Visit);
    w.scGPCharGlyphButton_Options->click();
    for (QToolButton* side : window.settings().widgets().sideButtons()) {
        if (!side->isVisible())
            continue;
        side->click();
        ShootMainWindow(QStringLiteral("settings-") + ScreenWord(side->objectName()), Visit);
    }
    window.setSettingsModified(false);
    w.scGPCharGlyphButton_ControlloRemoto->click();

    Shoot(QStringLiteral("message-information"), Visit,
          [] { MU_ShowInfo(QStringLiteral("Information"), QStringLiteral("Options saved successfully")); });
    Shoot(QStringLiteral("message-question"), Visit,
          [] { MU_AskConfirm(QStringLiteral("Warning"), QStringLiteral("Do you want to restart Zandrex Remote?")); });
    Shoot(QStringLiteral("message-error"), Visit, [] { MU_ShowError(QStringLiteral("Warning"), QStringLiteral("Generic error")); });
    Shoot(QStringLiteral("message-warning"), Visit, [] {
        MU_ShowWarning(QStringLiteral("Warning"), QStringLiteral("The password must be at least @1 characters long"), {QStringLiteral("4")});
    });
    Shoot(QStringLiteral("message-notice-long"), Visit, [] {
        MU_ShowNotice(QStringLiteral("User action required"),
                      QStringLiteral("A password must be set to enable automatic startup as a service. Do you want to set password ?"),
                      {}, 0, false, true);
    });
    Shoot(QStringLiteral("message-password"), Visit, [] { MU_AskPassword(QStringLiteral("Enter password"), QString()); });
    Shoot(QStringLiteral("prompt-connect-password"), Visit, [&] {
        TFRM_REQUEST_PASSWORD dialog(&window);
        dialog.exec();
    });
    Shoot(QStringLiteral("prompt-validity"), Visit, [&] {
        TFValidityRequest dialog(&window);
        dialog.exec();
    });
    Shoot(QStringLiteral("prompt-incoming-connection"), Visit, [&] {
        TFMessageIncomingConnection prompt(&window);
        prompt._idIncomingConnection = QStringLiteral("123456789");
        prompt._pcNameIncomingConnection = QStringLiteral("Office computer");
        prompt._ipIncomingConnection = QStringLiteral("192.0.2.10");
        prompt.exec();
    });
    Shoot(QStringLiteral("prompt-connection-progress"), Visit, [&] {
        TFMessageConnectionInProgress dialog(&window, QStringLiteral("123456789"), [] {});
        dialog.exec();
    });
    Shoot(QStringLiteral("prompt-custom-password"), Visit, [&] {
        TRequestClientCustomPassword dialog(&window);
        dialog.exec();
    });
    Shoot(QStringLiteral("dialog-invitation"), Visit, [&] { w.scGPCharGlyphButton_MakeInvite->click(); });
    // As a history card asks it (the prompt set as it reads, so that the walk asks no key that
    // holds an identifier).
    Shoot(QStringLiteral("dialog-alias"), Visit, [&] {
        TFGeneralRequest dialog(&window);
        dialog._isAliasName = true;
        dialog.scGPPanel_LabelText->setText(LF_TradStr(QStringLiteral("Insert alias for")) + QStringLiteral(" 123 456 789"));
        dialog.exec();
    });
    Shoot(QStringLiteral("dialog-account-insert"), Visit, [&] {
        TInsertNewAccount dialog(&window);
        dialog.exec();
    });
    Shoot(QStringLiteral("dialog-accounts-manage"), Visit, [&] {
        TManageMOAccounts dialog(&window);
        dialog.exec();
    });
    Shoot(QStringLiteral("dialog-two-factor-code"), Visit, [&] {
        TForm_OtpCodeRequest dialog(&window);
        dialog.exec();
    });
    // This dialog frees itself (deleteLater) when it closes.
    Shoot(QStringLiteral("dialog-two-factor-setup"), Visit, [&] {
        const QPointer<TForm_TwoFactorAuth> dialog = new TForm_TwoFactorAuth(&window, MainFormHandle<IStatusRole>{});
        dialog->exec();
    });
    // The desktop viewer of a session, showing a host whose screen holds this program's window.
    Shoot(QStringLiteral("viewer-host"), Visit, [&] {
        QImage host(1280, 800, QImage::Format_RGB32);
        host.fill(QColor(0x3B, 0x4A, 0x5C));  // the host's desktop behind its window
        QPainter(&host).drawImage(QPoint(120, 60), window.grab().toImage());
        auto viewer = std::make_shared<TZRTCWinViewer>(nullptr, true, ProgramFolder.filePath(QStringLiteral("SConf.ini")));
        viewer->setObjectName(QStringLiteral("DViewer"));
        auto* shown = new ViewerMainWindow(viewer);
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->setWindowTitle(QStringLiteral("Office computer"));
        shown->SetCloseRequested([shown] { shown->deleteLater(); });
        shown->resize(1000, 700);
        shown->show();
        viewer->Connect(QStringLiteral("123456789"), ViewerStatus::Connected);
        viewer->SetDesktop(host.width(), host.height());
        viewer->SetFrame(host);
    });
    Shoot(QStringLiteral("progress-print"), Visit, [&] {
        auto* progress = new TFHideProceduresInfo(&window, [] {});
        progress->MessageLabel->setText(LF_TradStr(QStringLiteral("Sending document to print ")));
        ShowOnTop(progress);
    });
    ShootCompanions(Visit);
    // The notice fades by itself a second after it shows; it is pictured before, and freed
    // before its fade could start.
    const auto notice = std::make_unique<TFormFadeMessage>(&window);
    Shoot(QStringLiteral("notice-fade"), Visit, [&] { notice->show(); });
}
