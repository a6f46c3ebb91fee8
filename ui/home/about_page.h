#pragma once
// The About page of the settings ("Info"): the program's header, the version line with the update
// status, the support panel with "Export Logs", the privacy, licence and support links, the note
// for rebranded builds and "Restart". Showing it hides the settings bottom bar, closes the update
// buttons' panel (the update part widens it when it offers a version), sizes the two buttons to
// their captions and writes "Current Version a.b.c.d (x64)"; then the update status is refreshed
// through a hook the update part fills (until then it does nothing).
//
// Threads: main thread.

#include <QObject>
#include <functional>

class CircledProgressBar;
class QAbstractButton;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

struct AboutPageWidgets {
    QWidget* scGPPanel_IntestazioneRemote = nullptr;
    QWidget* scGPPanel_ContainerLogo = nullptr;
    QLabel* Image_LogoAbout = nullptr;
    QLabel* scGPLabel_AboutProgramName = nullptr;
    CircledProgressBar* scGPCircledProgressBar_Update = nullptr;
    QLabel* scGPLabel_MessageUpdate = nullptr;
    QLabel* scGPLabel_VersionInfo = nullptr;
    QWidget* scGPPanel_ButtonUpdate = nullptr;
    QPushButton* scGPButton_Update = nullptr;  // "Update", "Downgrade" or "Relaunch"
    QWidget* scGPPanel_RiceviAssistenza = nullptr;
    QToolButton* scGPCharGlyphButton_ReceiveSupport = nullptr;
    QPushButton* scGPButton_ExportLogs = nullptr;
    QToolButton* scGPCharGlyphButton_PrivacyPolicy = nullptr;
    QWidget* scGPPanel_NoteRebranding = nullptr;
    QWidget* scGPPanel_EULALinkContainer = nullptr;
    QToolButton* scGPCharGlyphButton_EULA = nullptr;
    QPushButton* scGPButton_reboot = nullptr;
};

class AboutPage : public QObject {
public:
    // Page: the settings' scGPPageViewerPage_About, filled here; BottomBar: the settings' bottom bar.
    AboutPage(QWidget* Page, QWidget* BottomBar, QObject* Parent);

    const AboutPageWidgets& widgets() const { return W; }
    // The update part's refresh of the status texts, run at every opening of the page.
    void setUpdateStatusRefresh(std::function<void()> Refresh) { FRefreshUpdateStatus = std::move(Refresh); }

    // What the side button "Info" does once the page shows.
    void scGPCharGlyphButton_aboutClick();

    // The caption's width plus 70 pixels, scaled by the screen's pixels per inch over 96.
    static int ButtonWidthForCaption(const QAbstractButton& Button);
    // "Current Version" translated + " a.b.c.d (x64)" of the program version.
    static QString VersionLine();

private:
    void ConnectLinks();

    AboutPageWidgets W;
    QWidget* FBottomBar;
    std::function<void()> FRefreshUpdateStatus;
};
