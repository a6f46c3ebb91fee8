#pragma once
// A card of the connection history (TFRHistoryWide): the host's thumbnail, its grouped
// identifier, display name, organisation, description and last connection, the online bullet,
// and the menu (Connect, Set alias, Remove, Wake on lan). The card draws itself and says what the
// user chose through its callbacks, each given a copy of what it needs; the page decides what
// happens (a rebuild may free the card meanwhile).
//
// Threads: main thread.

#include <QFrame>
#include <QString>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QToolButton;

class TFRHistoryWide final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 170;
    static constexpr int kHeight = 195;
    static constexpr int kPictureWidth = 164;
    static constexpr int kPictureHeight = 110;
    // The grey of an offline host's texts (the stored 8421504).
    static constexpr QRgb kOfflineText = 0x808080;

    struct Identity {
        QString idRemote, alias, pcname, pcorganization, mac_addresses, ipaddress_public, ipaddress_lan;
    };
    TFRHistoryWide(QWidget* Parent, Identity Id);

    QString _idRemote, _alias, _pcname, _pcorganization, _mac_addresses, _ipaddress_public, _ipaddress_lan;

    QLabel* img_screenshot;
    QLabel* scGPLabel_ID_White;
    QLabel* scGPLabel_CompanyName;
    QLabel* scGPLabel_Organizations;
    QLabel* scGPLabel_LastConnDate;
    QLabel* scGPLabel_Duration;
    QLabel* scGPCharImage_ConnectionStatus;  // the online bullet, hidden until the host is online
    QToolButton* scGPCharGlyphButton1;
    QMenu* popMenu_Function;
    QAction* Connect;
    QAction* Alias;
    QAction* Removefromhistory;
    QAction* wakeonlan;

    // `Text` cut with an ellipsis to the label's width, the whole text as its hint.
    static void SetCutText(QLabel* Label, const QString& Text);
    // The picture: the bitmap when it is exactly the picture's size, else the placeholder.
    // False when a placeholder was drawn.
    bool SetScreenshot(const QImage& Bitmap);
    void SetPlaceholder();
    // The placeholder shows instead of a stored screenshot.
    bool placeholderShown() const { return FPlaceholder; }
    // The host is online: the bullet shows.
    void SetOnline();
    // The host is offline: grey texts, the default cursor and "Remote client is not connected".
    void SetOffline();
    bool online() const;
    // The menu's items enabled for the host's state (popMenu_FunctionPopup).
    void popMenu_FunctionPopup();

    // A click on the picture; the menu's four items.
    std::function<void(TFRHistoryWide&)> OnPictureClick{};
    std::function<void(TFRHistoryWide&)> OnConnect{};
    std::function<void(TFRHistoryWide&)> OnAlias{};
    std::function<void(TFRHistoryWide&)> OnRemove{};
    std::function<void(TFRHistoryWide&)> OnWakeOnLan{};

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool FPlaceholder = false;
};
